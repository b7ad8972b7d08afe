// The page check: opens pages by file URL in Debian's headless Chromium (software WebGL through
// SwiftShader), collects console and page errors, waits for the marker the page sets when its script
// has run, screenshots the canvas to see whether anything was drawn, and compares the viewport at a
// few points where only the body shows with the body's colour from the page's style (a picture laid
// over the whole page must let it through). A page may load only its own file and data: addresses:
// any other request is refused, and fails the page. One browser serves every page of a run.
//
//   node check_page.js [--timeout MS] [--marker NAME] [--canvas SELECTOR] PAGE.html...
//
// prints one line per page and exits 0 when every page passed, 1 when one failed, 2 on bad use or
// when the browser cannot start or make a WebGL context.
'use strict';

const fs = require('fs');
const path = require('path');
const url = require('url');
const zlib = require('zlib');
const {spawn} = require('child_process');
const {AsyncLocalStorage} = require('async_hooks');

// The check a call belongs to when several run as jobs in one process (page_browsers.js serves
// them): {send, launch}; none in a check's own process.
const jobs = new AsyncLocalStorage();

const CHROMIUM = process.env.KAM_CHROMIUM || '/usr/bin/chromium';
const DEFAULTS = {timeoutMs: 20000, marker: 'kamPageDone', canvas: 'canvas', bodyPoints: 6};

// What Debian 12's Chromium needs headless as root on a machine without a GPU; WebGL comes from
// SwiftShader through ANGLE.
const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
];

function loadPlaywright() {
  try {
    return require('playwright-core');
  } catch (e) {
    throw new Error('playwright-core is not installed in ' + __dirname + ' (run scripts/install-deps): ' + e.message);
  }
}
const chromium = () => loadPlaywright().chromium;

// The renderer of a WebGL context made in a page of the browser; throws when none can be made.
async function probeWebGL(browser) {
  const page = await browser.newPage();
  try {
    const gl = await page.evaluate(() => {
      const c = document.createElement('canvas');
      const ctx = c.getContext('webgl') || c.getContext('experimental-webgl');
      if (!ctx) return null;
      const info = ctx.getExtension('WEBGL_debug_renderer_info');
      return info ? ctx.getParameter(info.UNMASKED_RENDERER_WEBGL) : ctx.getParameter(ctx.RENDERER);
    });
    if (!gl) throw new Error('Chromium made no WebGL context (SwiftShader missing or refused)');
    return gl;
  } finally {
    await page.close();
  }
}

// Gives a browser that can make a WebGL context, {browser, renderer}; throws with the reason
// otherwise. A free one of the run's shared browsers (page_browsers.js, named by KAM_PAGE_BROWSERS)
// when there is one, already checked; else a browser of its own. Either way browser.close() ends
// this process's use of it.
// A check run by the page checks' server (page_browsers.js) as a job gets the server's browser.
async function launch() {
  const job = jobs.getStore();
  if (job && job.launch) return job.launch();
  if (!fs.existsSync(CHROMIUM)) throw new Error('no Chromium at ' + CHROMIUM + ' (scripts/install-deps installs chromium)');
  const shared = process.env.KAM_PAGE_BROWSERS ? require('./page_browsers').borrow(process.env.KAM_PAGE_BROWSERS) : null;
  if (shared) {
    try {
      const browser = await chromium().connect(shared.endpoint);
      return {browser, renderer: shared.renderer};
    } catch (e) {
      shared.release();   // gone with its server: start one of its own
    }
  }
  return launchOwn();
}

// A browser of this process's own, checked.
// A browser for checks of written pages: when `write` is given, it writes them (into a folder it
// empties or makes itself) while the browser starts. Null, the failure said, when either fails.
async function launchWriting(write) {
  if (!write) {
    try {
      return await launch();
    } catch (e) {
      console.error('FAIL: ' + e.message);
      return null;
    }
  }
  const [wrote, browser] = await Promise.allSettled([write(), launch()]);
  if (wrote.status === 'rejected' || browser.status === 'rejected') {
    if (browser.status === 'fulfilled') await browser.value.browser.close();
    console.error('FAIL: ' + (wrote.status === 'rejected' ? wrote.reason : browser.reason).message);
    return null;
  }
  return browser.value;
}

async function launchOwn() {
  if (!fs.existsSync(CHROMIUM)) throw new Error('no Chromium at ' + CHROMIUM + ' (scripts/install-deps installs chromium)');
  // launch() gives the browser a fresh, empty user-data folder of its own and removes it at close.
  const browser = await chromium().launch({executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS});
  try {
    return {browser, renderer: await probeWebGL(browser)};
  } catch (e) {
    await browser.close();
    throw e;
  }
}

// The pixels of a PNG as Chromium writes screenshots (8-bit RGB or RGBA, not interlaced):
// {width, height, channels, data} with the rows unfiltered, one after the other.
function pngPixels(png) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (png.length < 8 || !png.subarray(0, 8).equals(signature)) throw new Error('the screenshot is not a PNG');
  let width = 0, height = 0, depth = 0, colour = 0, interlace = 0;
  const data = [];
  for (let at = 8; at + 8 <= png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      depth = body[8];
      colour = body[9];
      interlace = body[12];
    } else if (type === 'IDAT') {
      data.push(body);
    } else if (type === 'IEND') {
      break;
    }
    at += 12 + length;
  }
  const channels = {2: 3, 6: 4}[colour];
  if (depth !== 8 || !channels || interlace !== 0) throw new Error('unexpected screenshot format (depth ' + depth + ', colour type ' + colour + ')');
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error('the screenshot is short');
  const pixels = Buffer.alloc(height * stride);
  const previous = Buffer.alloc(stride), row = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? row[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error('bad PNG filter ' + filter);
      row[i] = v & 0xff;
    }
    row.copy(previous);
    row.copy(pixels, y * stride);
  }
  return {width, height, channels, data: pixels};
}

// Every pixel the same means blank.
function pngIsUniform(png) {
  const {width, height, channels, data} = pngPixels(png);
  const first = data.subarray(0, channels);
  for (let i = 0; i < width * height; ++i)
    if (!data.subarray(i * channels, (i + 1) * channels).equals(first)) return false;
  return true;
}

// Where the page shows nothing but its body: points of a grid over the viewport at which every element
// hit is the root, the body, or an element that paints nothing of its own (no colour, border, text or
// canvas; pictures only when they are 1 x 1, the page's fixed pictures, whose colour is what is
// checked). Runs in the page: {expected: [r, g, b], points: [[x, y]...]}, at most `most` points. The
// colour expected is the body's background from the head's style, else the root's, else white.
async function bodyPoints(most) {
  const rgba = (text) => {
    const m = /rgba?\(([^)]*)\)/.exec(text || '');
    if (!m) return null;
    const v = m[1].split(',').map((x) => Number(x.trim()));
    return {rgb: v.slice(0, 3).map(Math.round), alpha: v.length > 3 ? v[3] : 1};
  };
  const opaque = (text) => { const c = rgba(text); return c !== null && c.alpha > 0; };
  const background = (e) => rgba(getComputedStyle(e).backgroundColor);
  const root = document.documentElement, body = document.body;
  let expected = [255, 255, 255];
  for (const e of [root, body]) {
    const c = e ? background(e) : null;
    if (c && c.alpha > 0) { expected = c.rgb; break; }
  }
  const pictureSizes = new Map();
  const oneByOne = async (src) => {
    if (!pictureSizes.has(src)) {
      const im = new Image();
      im.src = src;
      pictureSizes.set(src, im.decode().then(() => im.naturalWidth === 1 && im.naturalHeight === 1, () => false));
    }
    return pictureSizes.get(src);
  };
  const paintsNothing = async (e) => {
    if (e === root || e === body) return true;
    if (e.tagName === 'CANVAS' || e.tagName === 'VIDEO' || e.tagName === 'IFRAME') return false;
    if (e.tagName === 'IMG') return e.naturalWidth === 1 && e.naturalHeight === 1;
    const s = getComputedStyle(e);
    if (opaque(s.backgroundColor) || s.boxShadow !== 'none') return false;
    for (const side of ['Top', 'Right', 'Bottom', 'Left'])
      if (s['border' + side + 'Style'] !== 'none' && parseFloat(s['border' + side + 'Width']) > 0 && opaque(s['border' + side + 'Color'])) return false;
    for (const n of e.childNodes) if (n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '') return false;
    const pictures = s.backgroundImage.match(/url\("?([^")]*)"?\)/g) || [];
    if (s.backgroundImage !== 'none' && pictures.length === 0) return false;   // a gradient
    for (const p of pictures) if (!(await oneByOne(/url\("?([^")]*)"?\)/.exec(p)[1]))) return false;
    return true;
  };
  // An element's reflection (-webkit-box-reflect) paints beside its box, where no element is hit:
  // the box mirrored to each side is left out.
  const reflected = [];
  for (const e of document.querySelectorAll('*')) {
    const r = getComputedStyle(e).webkitBoxReflect;
    if (!r || r === 'none') continue;
    const b = e.getBoundingClientRect();
    const side = (/^(above|below|left|right)/.exec(r) || [null, 'below'])[1];
    const offset = parseFloat((/^\w+\s+(-?[\d.]+)px/.exec(r) || [null, '0'])[1]);
    if (side === 'below') reflected.push({l: b.left, r: b.right, t: b.bottom, b: b.bottom + offset + b.height});
    if (side === 'above') reflected.push({l: b.left, r: b.right, t: b.top - offset - b.height, b: b.top});
    if (side === 'left') reflected.push({l: b.left - offset - b.width, r: b.left, t: b.top, b: b.bottom});
    if (side === 'right') reflected.push({l: b.right, r: b.right + offset + b.width, t: b.top, b: b.bottom});
  }
  const inReflection = (x, y) => reflected.some((q) => x >= q.l && x <= q.r && y >= q.t && y <= q.b);
  const clear = [];
  const w = window.innerWidth, h = window.innerHeight, n = 8;
  for (let j = 0; j < n; ++j) {
    for (let i = 0; i < n; ++i) {
      const x = Math.floor((i + 0.5) * w / n), y = Math.floor((j + 0.5) * h / n);
      let bare = !inReflection(x, y);
      for (const e of (bare ? document.elementsFromPoint(x, y) : [])) if (!(await paintsNothing(e))) { bare = false; break; }
      if (bare) clear.push([x, y]);
    }
  }
  // Spread over the page rather than the first rows only.
  const take = Math.min(most, clear.length);
  const points = [];
  for (let k = 0; k < take; ++k) points.push(clear[take === 1 ? 0 : Math.round(k * (clear.length - 1) / (take - 1))]);
  return {expected, points};
}

// The first point where the viewport's screenshot differs from the body colour by more than a step of
// rounding; null when none does.
function bodyMismatch(png, probe) {
  const {width, channels, data} = pngPixels(png);
  for (const [x, y] of probe.points) {
    const at = (y * width + x) * channels;
    const got = Array.from(data.subarray(at, at + 3));
    if (got.some((v, k) => Math.abs(v - probe.expected[k]) > 2))
      return 'the body shows rgb(' + got.join(', ') + ') at (' + x + ', ' + y + ') where its style gives rgb(' + probe.expected.join(', ') + ')';
  }
  return null;
}

// One page: {ok, errors: [...], blank, body, why, canvasPng}. Never throws for a fault of the page. The page
// gets a context of its own, or a tab in options.context (a context costs a second or more to make
// on a loaded machine; the caller's viewport must then be 1024 x 768). options.inspect(page, result),
// when given, runs the caller's own checks on the page once these are done and its marker was set,
// so that a page is loaded once for both; what it throws fails the page.
async function checkPage(browser, file, options = {}) {
  const o = Object.assign({}, DEFAULTS, options);
  const result = {page: file, ok: false, errors: [], requests: [], blank: null, body: null, why: ''};
  const context = o.context || await browser.newContext({viewport: {width: 1024, height: 768}});
  const page = await context.newPage();
  const own = url.pathToFileURL(path.resolve(file)).href;
  // Nothing leaves the page's own file: a page that would fetch anything else does not work offline.
  await page.route('**/*', (route) => {
    const address = route.request().url();
    if (address === own || address.startsWith('data:')) return route.continue();
    result.requests.push(address);
    return route.abort();
  });
  page.on('console', (m) => { if (m.type() === 'error') result.errors.push('console: ' + m.text()); });
  page.on('pageerror', (e) => result.errors.push('page error: ' + (e && e.message ? e.message : String(e))));
  try {
    if (!fs.existsSync(file)) throw new Error('no such page ' + file);
    await page.goto(own, {waitUntil: 'load', timeout: o.timeoutMs});
    try {
      await page.waitForFunction((name) => window[name] === true, o.marker, {timeout: o.timeoutMs, polling: 50});
    } catch (e) {
      throw new Error('the page never set its marker window.' + o.marker + ' within ' + o.timeoutMs + ' ms');
    }
    const canvas = await page.$(o.canvas);
    if (!canvas) throw new Error('the page has no element ' + o.canvas);
    // Once what the page drew by its marker is on screen; the picture is kept for options.inspect.
    await drawnFrames(page);
    result.canvasPng = await canvas.screenshot({type: 'png', timeout: o.timeoutMs});
    result.blank = pngIsUniform(result.canvasPng);
    const probe = await page.evaluate(bodyPoints, o.bodyPoints);
    result.body = Object.assign(probe, {mismatch: bodyMismatch(await page.screenshot({type: 'png', timeout: o.timeoutMs}), probe)});
    if (result.requests.length > 0) result.why = 'the page requests ' + result.requests.join(', ');
    else if (result.errors.length > 0) result.why = result.errors.length + ' error(s): ' + result.errors.join(' | ');
    else if (result.blank) result.why = 'the canvas is blank';
    else if (result.body.mismatch) result.why = result.body.mismatch;
    else result.ok = true;
    if (o.inspect) await o.inspect(page, result);
  } catch (e) {
    result.ok = false;
    result.why = e.message.split('\n')[0];
    if (result.requests.length > 0) result.why += '; the page requests ' + result.requests.join(', ');
    if (result.errors.length > 0) result.why += '; errors: ' + result.errors.join(' | ');
  } finally {
    if (o.context) await page.close();
    else await context.close();
  }
  return result;
}

function parseArgs(argv) {
  const o = Object.assign({}, DEFAULTS), pages = [];
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--timeout' && i + 1 < argv.length && /^[0-9]+$/.test(argv[i + 1])) o.timeoutMs = Number(argv[++i]);
    else if (a === '--marker' && i + 1 < argv.length && /^[A-Za-z_$][A-Za-z0-9_$]*$/.test(argv[i + 1])) o.marker = argv[++i];
    else if (a === '--canvas' && i + 1 < argv.length) o.canvas = argv[++i];
    else if (a.startsWith('--')) return null;
    else pages.push(a);
  }
  return pages.length > 0 ? {options: o, pages} : null;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  if (!args) {
    console.error('usage: node check_page.js [--timeout MS] [--marker NAME] [--canvas SELECTOR] PAGE.html...');
    return 2;
  }
  let started;
  try {
    started = await launch();
  } catch (e) {
    console.error('page check: ' + e.message);
    return 2;
  }
  let failed = 0;
  try {
    for (const file of args.pages) {
      const r = await checkPage(started.browser, file, args.options);
      console.log((r.ok ? 'PASS ' : 'FAIL ') + file + (r.ok ? '' : ': ' + r.why));
      if (!r.ok) ++failed;
    }
  } finally {
    await started.browser.close();
  }
  return failed > 0 ? 1 : 0;
}

// Whether the page under the canvas shows through the drawn model: the canvas as composited over two
// backdrops of its own (its CSS background, which lies under its pixels), magenta and green; a pixel
// that differs between them is not opaque. Also whether the page's context has an alpha channel.
async function canvasAlpha(page) {
  const canvas = await page.$('#WebGLCanvas');
  const over = async (colour) => {
    await page.evaluate((c) => { document.getElementById('WebGLCanvas').style.backgroundColor = c; }, colour);
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    return pngPixels(await canvas.screenshot({type: 'png'}));
  };
  const magenta = await over('rgb(255, 0, 255)'), green = await over('rgb(0, 255, 0)');
  await page.evaluate(() => { document.getElementById('WebGLCanvas').style.backgroundColor = ''; });
  const pixels = Math.min(magenta.width * magenta.height, green.width * green.height);
  let translucent = 0;
  for (let i = 0; i < pixels; ++i) {
    const a = i * magenta.channels, b = i * green.channels;
    if (magenta.data[a] !== green.data[b] || magenta.data[a + 1] !== green.data[b + 1] || magenta.data[a + 2] !== green.data[b + 2]) ++translucent;
  }
  const contextAlpha = await page.evaluate(() => (window.gl && gl.getContextAttributes ? gl.getContextAttributes().alpha : null));
  return {pixels, translucent, contextAlpha};
}

// Resolves once the page's runtime has no repaint pending and the page has been through two frames
// more: what it drew is then on screen, however slow the machine (a fixed wait is too short on a
// loaded machine and idle on a quick one). A page without the runtime waits for the two frames; a
// repaint still pending after ten seconds is left to the caller's checks rather than waited out.
function drawnFrames(page) {
  return page.evaluate(() => new Promise((done) => {
    const until = Date.now() + 10000;
    const frame = (left) => requestAnimationFrame(() => (window.repaintPending && Date.now() < until ? frame(2) : left > 1 ? frame(left - 1) : done()));
    frame(2);
  }));
}

// Runs a program (its output to this one's) while the caller does something else: resolves when it
// exits 0, rejects otherwise.
function run(program, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, args, {stdio: 'inherit'});
    child.on('error', reject);
    child.on('close', (code, signal) => (code === 0 ? resolve() : reject(new Error(path.basename(program) + ' failed: ' + (signal || 'exit ' + code)))));
  });
}

module.exports = {run, launch, launchOwn, launchWriting, jobs, checkPage, drawnFrames, canvasAlpha, pngPixels, pngIsUniform, DEFAULTS, chromium, probeWebGL, CHROMIUM, CHROMIUM_ARGS};

if (require.main === module) main().then((code) => process.exit(code), (e) => { console.error('page check: ' + e.stack); process.exit(2); });
