// The WebGL viewer runtime in headless Chromium: pages assembled from the test head, hand-written
// generated functions and the runtime (in its one-line form) start without an error, draw what their
// functions hold where an independent projection puts it, and answer drag, wheel, double click, the
// help page and the turntable. Also pages whose functions are all empty and pages with a bad shader.
//
//   node runtime_test.js [--shots FOLDER] [--only TEXT] [--case KEY --keys KEY,KEY...]
// --shots keeps a screenshot of each page there; --only runs the cases whose name holds TEXT; --case
// runs the one case of that key, ctest's entry for it, and fails unless --keys, the entries ctest
// has, names every case of the table.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const url = require('url');
const {AsyncLocalStorage} = require('async_hooks');
const {launch, drawnFrames, pngPixels, pngIsUniform} = require('./check_page');
const {assemblePage, textBlock, pngDataUrl, RUNTIME, HEAD} = require('./runtime/assemble_page');
const scenes = require('./runtime/scenes');

const W = 1024, H = 768;
const CASES_AT_ONCE = 4;
// The pages are written once for the process, for every run of main it serves (the page checks'
// server runs several, each a case), and go with the process unless screenshots were asked for.
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kam-runtime-'));
let keepPages = false;
process.on('exit', () => { if (!keepPages) fs.rmSync(folder, {recursive: true, force: true}); });
// A run's own options (--shots), for the cases it runs.
const runOptions = new AsyncLocalStorage();
const shotsFolder = () => (runOptions.getStore() || {}).shotsAt || null;

function writePage(name, options) {
  const file = path.join(folder, name + '.html');
  fs.writeFileSync(file, assemblePage(options));
  return file;
}
// Pages written when a case first opens them: an entry runs one case, which needs only its own.
function lazyPages(table) {
  const files = {};
  for (const [key, [name, options]] of Object.entries(table)) {
    let file = null;
    Object.defineProperty(files, key, {enumerable: true, get: () => file || (file = writePage(name, options()))});
  }
  return files;
}
const headWith = (from, to) => {
  const head = fs.readFileSync(HEAD, 'utf8');
  if (!head.includes(from)) throw new Error('the head has no ' + from);
  return head.replace(from, to);
};

// Opens a page and waits for the runtime's marker; errors and WebGL warnings are collected. Given an
// opened page `again`, loads the file in its tab instead (a fresh tab costs a renderer process; an
// init script would stay with the tab, so none is taken then).
async function open(context, file, init, again) {
  if (again && init) throw new Error('a page opened again takes no init script');
  if (again) {
    again.problems.length = 0;
    await again.page.goto(url.pathToFileURL(file).href, {waitUntil: 'load'});
    await again.page.waitForFunction(() => window.kamPageDone === true, null, {timeout: 20000, polling: 50});
    await drawnFrames(again.page);
    return again;
  }
  const page = await context.newPage();
  if (init) await page.addInitScript(init);
  const problems = [];
  page.on('console', (m) => {
    const t = m.text();
    if (m.type() === 'error') problems.push('console: ' + t);
    else if (m.type() === 'warning' && /WebGL|GL_/.test(t) && !/GPU stall due to ReadPixels/.test(t)) problems.push('warning: ' + t);
  });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  await page.goto(url.pathToFileURL(file).href, {waitUntil: 'load'});
  await page.waitForFunction(() => window.kamPageDone === true, null, {timeout: 20000, polling: 50});
  await drawnFrames(page);
  return {page, problems};
}
// A case in a window of its own size: the checks that read pictures of these cases count pixels or
// read the camera, and a software frame costs its pixels.
const SMALL = {width: 512, height: 384};
// Where only shares of the canvas and the page's own state are read.
const TINY = {width: 256, height: 192};
async function inWindow(context, viewport, run) {
  const own = await context.browser().newContext({viewport});
  try {
    return await run(own);
  } finally {
    await own.close();
  }
}
async function shoot(p, name) {
  if (shotsFolder()) await p.page.screenshot({path: path.join(shotsFolder(), name + '.png')});
}
async function close(p, name) {
  await shoot(p, name);
  await p.page.close();
}
async function canvasPixels(page) { return pngPixels(await (await page.$('#WebGLCanvas')).screenshot({type: 'png'})); }
// The canvas once the compositor has caught up with the page's state: polled until `holds` is true of it
// or two seconds have passed, so that a loaded machine's late frame is not taken for a wrong one.
async function settledCanvasPixels(page, holds) {
  let img = await canvasPixels(page);
  for (let i = 0; i < 20 && !holds(img); ++i) {
    await page.waitForTimeout(100);
    img = await canvasPixels(page);
  }
  return img;
}
function pixel(img, x, y) { const at = (Math.round(y) * img.width + Math.round(x)) * img.channels; return [img.data[at], img.data[at + 1], img.data[at + 2]]; }
function differingPixels(a, b) {
  let n = 0;
  for (let i = 0; i < a.width * a.height; ++i) {
    const k = i * a.channels;
    if (Math.abs(a.data[k] - b.data[k]) + Math.abs(a.data[k + 1] - b.data[k + 1]) + Math.abs(a.data[k + 2] - b.data[k + 2]) > 24) ++n;
  }
  return n;
}
const camera = (page) => page.evaluate(() => ({eye: [veye.x, veye.y, veye.z], tar: [vtar.x, vtar.y, vtar.z], vx: [vx.x, vx.y, vx.z], vy: [vy.x, vy.y, vy.z], animate, scal, fade, fullscr, frames: animFrames}));
const sub = (a, b) => a.map((v, i) => v - b[i]);
const len = (a) => Math.hypot(...a);
const unit = (a) => a.map((v) => v / len(a));
const cross = (a, b) => [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]];
const dot = (a, b) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];

// Canvas position of a world point for a perspective camera with z up: its own look-at and projection.
function project(cam, angle, w, h, p) {
  const f = unit(sub(cam.tar, cam.eye)), s = unit(cross(f, [0, 0, 1])), u = cross(s, f), d = sub(p, cam.eye);
  const cot = 1 / Math.tan(angle / 360 * Math.PI), depth = dot(f, d);
  return [(1 + cot / (w / h) * dot(s, d) / depth) * w / 2, (1 - cot * dot(u, d) / depth) * h / 2];
}

function expect(condition, what) { if (!condition) throw new Error(what); }
function expectClean(p) { expect(p.problems.length === 0, p.problems.join(' | ')); }
async function expectRunning(p) {
  const s = await p.page.evaluate(() => [window.kamPageState, gl ? gl.getError() : -1]);
  expect(s[0] === 'running', 'the runtime stopped: ' + s[0]);
  expect(s[1] === 0, 'WebGL error ' + s[1]);
  expectClean(p);
}
// A left-button drag from the canvas centre; modifiers held through it. `pressed`, when given, runs
// between the button press and the first move.
async function drag(page, dx, dy, modifier, button, pressed) {
  const r = await (await page.$('#WebGLCanvas')).boundingBox();
  const x = r.x + r.width / 2, y = r.y + r.height / 2;
  if (modifier) await page.keyboard.down(modifier);
  await page.mouse.move(x, y);
  await page.mouse.down({button: button || 'left'});
  if (pressed) await pressed();
  for (let i = 1; i <= 6; ++i) await page.mouse.move(x + dx * i / 6, y + dy * i / 6);
  await page.mouse.up({button: button || 'left'});
  if (modifier) await page.keyboard.up(modifier);
  await drawnFrames(page);
}
// The press starts the turntable until the first move stops it, so that the frames in between turn
// the view by as many steps as the machine was slow: stopped at once, the view read then is where the
// move starts from.
const stopTurntable = (page) => page.evaluate(() => { kamTurntableStop(); return {eye: [veye.x, veye.y, veye.z], tar: [vtar.x, vtar.y, vtar.z]}; });

let fullParts = null;
const full = () => fullParts || (fullParts = scenes.fullScene());
const pages = lazyPages({
  full: ['full', full],
  back: ['back', () => ({parts: scenes.EMPTY_PARTS.replace('function initBack(tlc,blc,trc,brc){}', full().parts.slice(0, full().parts.indexOf('};') + 2))})],
  parallel: ['parallel', () => scenes.fullScene({parallel: true})],
  lightLines: ['light_lines', () => scenes.fullScene({lightLines: true})],
  empty: ['empty', () => ({parts: scenes.EMPTY_PARTS})],
  fullscreen: ['fullscreen', () => Object.assign({style: 3}, full())],
  turntable: ['turntable', () => Object.assign({animate: true}, full())],
  fallback: ['fallback', () => Object.assign({head: headWith('vec3 n = normalize(gl_FrontFacing ? norm : -norm);', 'vec3 n = normalize(gl_FrontFacing ? norm : -undeclared);')}, full())],
});
const PREVIEW = pngDataUrl(16, 16, () => [30, 160, 60]);
const shaderErrorPages = lazyPages({
  compile: ['shader_compile', () => Object.assign({preview: PREVIEW, head: headWith('abs(normz)', 'abs(normzz)')}, full())],
  type: ['shader_type', () => Object.assign({preview: PREVIEW, head: headWith('<script id="c-vs" type="x-shader/x-vertex">', '<script id="c-vs" type="text/plain">')}, full())],
  missing: ['shader_missing', () => Object.assign({preview: PREVIEW, head: headWith('<script id="env-fs"', '<script id="env-fs-gone"')}, full())],
});

// The help case's steps in a context of the caller's.
async function helpPageTurns(context) {
  const p = await open(context, pages.full);
  const before = await canvasPixels(p.page);
  await p.page.click('#fold');
  await p.page.waitForFunction(() => scal === 0 && fade === 0, null, {timeout: 20000});
  await drawnFrames(p.page);
  const turned = await settledCanvasPixels(p.page, (img) => differingPixels(before, img) > 0.5 * before.width * before.height);
  if (shotsFolder()) await p.page.screenshot({path: path.join(shotsFolder(), 'help_turned.png')});
  const s = await p.page.evaluate(() => [document.getElementById('dot3').style.display, document.getElementById('edge').style.display, document.getElementById('Fold').style.display]);
  expect(s[0] === 'none' && s[1] !== 'none' && s[2] === 'none', 'while turned: dot, page-turn image, fold icon are ' + s);
  expect(differingPixels(before, turned) > 0.5 * before.width * before.height, 'the turned page still shows the model');
  await p.page.click('#edge');
  await p.page.waitForFunction(() => scal === 1 && fade === 0, null, {timeout: 20000});
  await drawnFrames(p.page);
  const back = await p.page.evaluate(() => [document.getElementById('dot3').style.display, document.getElementById('Fold').style.display]);
  expect(back[0] === 'block' && back[1] === 'block', 'after turning back: dot and fold icon are ' + back);
  const after = await settledCanvasPixels(p.page, (img) => differingPixels(before, img) < 200);
  expect(differingPixels(before, after) < 200, 'the page turned back shows another picture');
  await expectRunning(p);
  await close(p, 'help');
}

// The fullscreen case's steps in a context of the caller's, whose window is W x H.
async function fullscreenToggles(context, W, H) {
  const p = await open(context, pages.full);
  await p.page.dblclick('#WebGLCanvas');
  let s = await p.page.evaluate(() => [fullscr, canvas.width, canvas.height, document.getElementById('Fold').style.display]);
  expect(s[0] === 1 && s[1] === W && s[2] === H && s[3] === 'none', 'fullscreen: ' + s);
  await p.page.dblclick('#WebGLCanvas');
  s = await p.page.evaluate(() => [fullscr, canvas.width, canvas.height, document.getElementById('Fold').style.display]);
  expect(s[0] === 0 && s[1] === Math.floor(W * 0.8 + 0.5) && s[2] === Math.floor(H * 0.7 + 0.5) && s[3] === 'block', 'back from fullscreen: ' + s);
  await expectRunning(p);
  await shoot(p, 'fullscreen_toggle');
  const q = await open(context, pages.fullscreen, null, p);
  s = await q.page.evaluate(() => [fullscr, canvas.width, canvas.height]);
  expect(s[0] === 1 && s[1] === W && s[2] === H, 'the fullscreen style starts as ' + s);
  await q.page.dblclick('#WebGLCanvas');
  s = await q.page.evaluate(() => [canvas.style.display, document.getElementById('HelpText').style.zIndex]);
  expect(s[0] === 'none' && s[1] === '10', 'a double click in the fullscreen style gives ' + s);
  await q.page.click('#HelpText');
  expect(await q.page.evaluate(() => canvas.style.display) === 'block', 'a click on the help did not bring the canvas back');
  await expectRunning(q);
  await close(q, 'fullscreen_style');
}

const CASES = [
  ['text_block', 'the runtime survives the text block and ends with a line end', async () => {
    const text = fs.readFileSync(RUNTIME, 'utf8');
    expect(text.endsWith('\n'), 'the runtime does not end with a line end: its last line would be dropped');
    const line = textBlock(text);
    expect(line.indexOf('\n') === line.length - 1, 'the text block is not one line');
    expect(!/(^|[^:])\/\//.test(text.replace(/'[^'\n]*'/g, "''")), 'the runtime has a line comment');
    expect(!text.includes('`'), 'the runtime has a template literal');
    expect(/^[\x09\x0a\x20-\x7e]*$/.test(text), 'the runtime is not plain ASCII');
    new Function('KAMVector', 'KAMMat', line); // eslint-disable-line no-new-func
    console.log('     runtime: ' + text.length + ' characters, ' + (line.length - 1) + ' on the page');
  }],
  ['full_page', 'the full page draws model, analysis mesh, curves and dots where they belong', async (context) => {
    const ref = await open(context, pages.back);
    const background = await canvasPixels(ref.page);
    await shoot(ref, 'back');
    const p = await open(context, pages.full, null, ref);
    await expectRunning(p);
    const img = await canvasPixels(p.page);
    expect(!pngIsUniform(await (await p.page.$('#WebGLCanvas')).screenshot({type: 'png'})), 'the canvas is blank');
    const cam = {eye: scenes.CAMERA.eye, tar: scenes.CAMERA.target};
    const at = (q) => project(cam, scenes.CAMERA.angle, img.width, img.height, q);
    const changed = (q) => { const a = pixel(img, ...at(q)), b = pixel(background, ...at(q)); return Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]); };
    expect(changed([0, -1, 0]) > 40, 'no sphere at its centre');
    expect(changed([-2.2, 0, 0]) < 6 && changed([1.2, 0, 1.6]) < 6, 'something drawn beside the model');
    const sad = pixel(img, ...at([2.5, 0, 0.3]));
    expect(Math.max(...sad) - Math.min(...sad) > 60, 'the analysis mesh is not coloured by its ramp: ' + sad);
    let red = false; const c = at([0, -1.15, 0]);
    for (let dx = -2; dx <= 2; ++dx) for (let dy = -2; dy <= 2; ++dy) { const q = pixel(img, c[0] + dx, c[1] + dy); if (q[0] > q[1] + 80 && q[0] > q[2] + 80) red = true; }
    expect(red, 'the red curve is not in front of the sphere');
    const dots = await p.page.evaluate(() => [1, 2, 3].map((i) => { const e = document.getElementById('dot' + i); const r = e.getBoundingClientRect(); return {shown: e.style.display !== 'none', left: r.left, top: r.top, text: e.textContent.length}; }));
    const cr = await (await p.page.$('#WebGLCanvas')).boundingBox();
    expect(!dots[0].shown, 'the dot outside the canvas is shown');
    expect(!dots[1].shown, 'the dot with visibility 0 is shown');
    expect(dots[2].shown, 'the apex dot is hidden');
    const apex = at(scenes.APEX);
    const left = cr.x + apex[0] - 10 - (dots[2].text - 12) * 3, top = cr.y + apex[1] - 10;
    expect(Math.abs(dots[2].left - left) < 1.5 && Math.abs(dots[2].top - top) < 1.5, 'the apex dot is at ' + dots[2].left + ', ' + dots[2].top + ', not ' + left + ', ' + top);
    await close(p, 'full');
  }],
  ['drag', 'a drag rotates about the target, a shifted drag pans, the middle button dollies', (context) => inWindow(context, SMALL, async (context) => {
    const p = await open(context, pages.full);
    const before = await canvasPixels(p.page), c0 = await camera(p.page);
    const dot0 = await p.page.evaluate(() => document.getElementById('dot3').style.left);
    await drag(p.page, 90, 30);
    const after = await canvasPixels(p.page), c1 = await camera(p.page);
    expect(differingPixels(before, after) > 2000, 'the drag left the picture unchanged');
    expect(Math.abs(len(sub(c1.eye, c1.tar)) - len(sub(c0.eye, c0.tar))) < 1e-9 * len(sub(c0.eye, c0.tar)) && len(sub(c1.tar, c0.tar)) < 1e-12, 'the rotation moved the target or changed the distance');
    expect(Math.abs(c1.vx[2]) < 1e-9 * len(c1.vx) && Math.abs(len(c1.vx) - len(c0.vx)) < 1e-9 && Math.abs(dot(c1.vx, c1.vy)) < 1e-9, 'vx is no longer horizontal, or the axes lost their lengths');
    expect(c1.animate === 0, 'a drag left the turntable running');
    expect(dot0 !== await p.page.evaluate(() => document.getElementById('dot3').style.left), 'the dot did not follow the rotation');
    let s1;
    await drag(p.page, 60, -40, 'Shift', 'left', async () => { s1 = await stopTurntable(p.page); });
    const c2 = await camera(p.page);
    expect(len(sub(c2.tar, s1.tar)) > 0.1 && Math.abs(len(sub(c2.eye, c2.tar)) - len(sub(s1.eye, s1.tar))) < 1e-9, 'the shifted drag did not pan');
    expect(len(sub(unit(sub(c2.tar, c2.eye)), unit(sub(s1.tar, s1.eye)))) < 1e-9 && Math.abs(dot(unit(sub(c2.tar, s1.tar)), unit(sub(s1.tar, s1.eye)))) < 1e-9, 'the pan turned the view or moved along it');
    let s2;
    await drag(p.page, 0, 45, null, 'middle', async () => { s2 = await stopTurntable(p.page); });
    const c3 = await camera(p.page);
    expect(len(sub(c3.eye, s2.eye)) > 0.1 && Math.abs(dot(unit(sub(c3.eye, s2.eye)), unit(sub(s2.tar, s2.eye)))) > 1 - 1e-9, 'the middle button did not move along the view');
    await expectRunning(p);
    await close(p, 'drag');
  })],
  ['wheel', 'the wheel zooms: a perspective view moves the eye, a parallel view scales its half-axes', (context) => inWindow(context, SMALL, async (context) => {
    let p = null;
    for (const [name, file] of [['perspective', pages.full], ['parallel', pages.parallel]]) {
      p = await open(context, file, null, p);
      const r = await (await p.page.$('#WebGLCanvas')).boundingBox();
      await p.page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
      const before = await canvasPixels(p.page), c0 = await camera(p.page);
      // Each turn of the wheel, then the view it gives once it is drawn: waited for up to two
      // seconds (a wheel that does nothing is then told by the checks below).
      const wheel = async (dy) => {
        const was = await camera(p.page);
        await p.page.mouse.wheel(0, dy);
        await p.page.waitForFunction((was) => veye.x !== was.eye[0] || veye.y !== was.eye[1] || veye.z !== was.eye[2] || vx.x !== was.vx[0] || vx.y !== was.vx[1] || vx.z !== was.vx[2],
          was, {timeout: 2000}).catch(() => {});
        await drawnFrames(p.page);
      };
      await wheel(100);
      const c1 = await camera(p.page), wider = await canvasPixels(p.page);
      await wheel(-100);
      await wheel(-100);
      const c2 = await camera(p.page);
      expect(differingPixels(before, wider) > 2000, name + ': the wheel left the picture unchanged');
      const size = (c) => (name === 'perspective' ? len(sub(c.eye, c0.tar)) : len(c.vx));
      expect(size(c1) > size(c0) * 1.01 && size(c2) < size(c1) * 0.99, name + ': wheel down does not widen or wheel up narrow the view: ' + [size(c0), size(c1), size(c2)]);
      expect(len(sub(unit(sub(c1.tar, c1.eye)), unit(sub(c0.tar, c0.eye)))) < 1e-9, name + ': zooming at the centre turned the view');
      // Over a shown dot, which lies over the canvas, the wheel zooms the same.
      const shown = await p.page.evaluate(() => {
        for (let i = 1; document.getElementById('dot' + i); ++i) {
          const d = document.getElementById('dot' + i), b = d.getBoundingClientRect();
          const x = b.left + b.width / 2, y = b.top + b.height / 2;
          if (getComputedStyle(d).display !== 'none' && document.elementFromPoint(x, y) === d) return {x, y, id: d.id};
        }
        return null;
      });
      expect(shown !== null, name + ': no dot is shown to turn the wheel over');
      await p.page.mouse.move(shown.x, shown.y);
      const c3 = await camera(p.page);
      await wheel(100);
      expect(size(await camera(p.page)) > size(c3) * 1.01, name + ': the wheel over ' + shown.id + ' does not zoom');
      await expectRunning(p);
      await shoot(p, 'wheel_' + name);
    }
    await p.page.close();
  })],
  ['help_page', 'the help page turns away from the fold icon and back from the page-turn image', async (context) => {
    // The turn takes its 34 frames each way whatever the size, and a software frame costs its
    // pixels: a small window, the same checks (the share of pixels that must change is of the
    // canvas' own size; the count that may differ on the way back is stricter in a smaller one).
    await inWindow(context, TINY, helpPageTurns);
  }],
  ['fullscreen', 'a double click toggles fullscreen; a fullscreen-style page shows its help instead', async (context) => {
    // Each double click draws the canvas afresh in software at its new size: a small window.
    await inWindow(context, TINY, (own) => fullscreenToggles(own, TINY.width, TINY.height));
  }],
  ['turntable', 'the turntable turns 0.075 degrees a frame about the world z axis; a click reverses it, a drag stops it', (context) => inWindow(context, TINY, async (context) => {
    const p = await open(context, pages.turntable);
    const angle = (c) => Math.atan2(c.eye[1] - c.tar[1], c.eye[0] - c.tar[0]);
    // Counted in frames, not waited for in time: a quick machine draws its 20 frames in a fraction
    // of the time a slow one takes.
    const framesPass = (n, from) => p.page.waitForFunction(([n, from]) => animFrames >= from + n, [n, from], {timeout: 20000});
    const turn = async () => {
      const c0 = await camera(p.page);
      await framesPass(20, c0.frames);
      const c1 = await camera(p.page);
      expect(Math.abs(c1.eye[2] - c0.eye[2]) < 1e-9 && len(sub(c1.tar, c0.tar)) < 1e-12, 'the turntable left the horizontal plane');
      let d = (angle(c1) - angle(c0)) * 180 / Math.PI; if (d > 180) d -= 360; if (d < -180) d += 360;
      return {perFrame: d / Math.max(1, c1.frames - c0.frames), animate: c1.animate};
    };
    // More requests for the frame loop keep one loop: one frame for each of the browser's frames.
    const f0 = await p.page.evaluate(() => {
      window.kamTicks = 0; (function tick() { ++window.kamTicks; window.requestAnimationFrame(tick); })();
      window.requestAnimFrame(renderAnim, canvas); window.requestAnimFrame(renderAnim, canvas);
      return animFrames;
    });
    // Enough of the browser's frames that a second loop would show: twice as many frames as ticks.
    await p.page.waitForFunction(() => window.kamTicks >= 30, null, {timeout: 20000});
    const f1 = await p.page.evaluate(() => [animFrames, window.kamTicks]);
    expect(f1[0] - f0 <= f1[1] + 2, (f1[0] - f0) + ' frames of the runtime in ' + f1[1] + ' of the browser');
    const a = await turn();
    expect(a.animate === 1 && Math.abs(a.perFrame - 0.075) < 0.012, 'the turntable turns ' + a.perFrame + ' degrees a frame');
    const r = await (await p.page.$('#WebGLCanvas')).boundingBox();
    await p.page.mouse.click(r.x + r.width / 4, r.y + r.height / 4);
    const b = await turn();
    expect(b.animate === -1 && Math.abs(b.perFrame + 0.075) < 0.012, 'after a click the turntable turns ' + b.perFrame + ' degrees a frame');
    await drag(p.page, 30, 0);
    expect((await camera(p.page)).animate === 0, 'a drag did not stop the turntable');
    await expectRunning(p);
    await close(p, 'turntable');
  })],
  ['touch', 'touch: one finger rotates, a pinch zooms, a double tap toggles fullscreen', (context) => inWindow(context, SMALL, async (context) => {
    const p = await open(context, pages.full);
    // Synthetic touch events at canvas points, in one go; each list holds the fingers down after the event.
    const touches = (events) => p.page.evaluate((events) => {
      for (const [type, points] of events) {
        const list = points.map((q, i) => new Touch({identifier: i, target: canvas, clientX: q[0], clientY: q[1]}));
        canvas.dispatchEvent(new TouchEvent(type, {touches: list, targetTouches: list, changedTouches: list, bubbles: true, cancelable: true}));
      }
    }, events);
    const touch = (type, points) => touches([[type, points]]);
    const c0 = await camera(p.page);
    const rotated = Date.now();
    await touch('touchstart', [[500, 400]]);
    for (let i = 1; i <= 4; ++i) await touch('touchmove', [[500 + 15 * i, 400]]);
    await touch('touchend', []);
    const c1 = await camera(p.page);
    expect(Math.abs(len(sub(c1.eye, c1.tar)) - len(sub(c0.eye, c0.tar))) < 1e-9 && len(sub(c1.eye, c0.eye)) > 0.5, 'a one-finger move did not rotate');
    expect(c1.animate === 0, 'a touch move left the turntable running');
    await touch('touchstart', [[400, 400], [600, 400]]);
    for (let i = 1; i <= 4; ++i) await touch('touchmove', [[400 - 20 * i, 400], [600 + 20 * i, 400]]);
    await touch('touchend', []);
    const c2 = await camera(p.page);
    expect(len(sub(c2.eye, c1.tar)) < len(sub(c1.eye, c1.tar)) * 0.95, 'an opening pinch did not bring the eye closer: ' + len(sub(c2.eye, c1.tar)));
    // Two one-finger touches within 300 ms are a double tap: the rotation's is let pass first (a
    // pinch's two fingers are no tap).
    await p.page.waitForTimeout(Math.max(0, rotated + 350 - Date.now()));
    await touches([['touchstart', [[500, 400]]], ['touchend', []], ['touchstart', [[500, 400]]], ['touchend', []]]);
    expect((await camera(p.page)).fullscr === 1, 'a double tap did not enter fullscreen');
    await expectRunning(p);
    await close(p, 'touch');
  })],
  ['empty_page', 'a page whose functions are all empty starts and shows its background', (context) => inWindow(context, SMALL, async (context) => {
    const p = await open(context, pages.empty);
    await expectRunning(p);
    expect(!pngIsUniform(await (await p.page.$('#WebGLCanvas')).screenshot({type: 'png'})), 'the canvas is blank');
    // The wheel over the canvas, where the runtime listens (the mouse starts at the window's corner,
    // outside it); the turn must reach the canvas and leave a camera of numbers.
    const r = await (await p.page.$('#WebGLCanvas')).boundingBox();
    await p.page.evaluate(() => { window.kamWheels = 0; canvas.addEventListener('wheel', () => ++window.kamWheels); });
    await p.page.mouse.move(r.x + r.width / 2, r.y + r.height / 2);
    await p.page.mouse.wheel(0, 100);
    await p.page.waitForFunction(() => window.kamWheels > 0, null, {timeout: 2000}).catch(() => {});
    await drawnFrames(p.page);
    expect(await p.page.evaluate(() => window.kamWheels) === 1, 'the wheel did not reach the canvas');
    const c = await camera(p.page);
    expect([...c.eye, ...c.tar, ...c.vx, ...c.vy].every(Number.isFinite), 'the wheel left the camera at ' + JSON.stringify(c));
    await drag(p.page, 40, 20);
    await expectRunning(p);
    await close(p, 'empty');
  })],
  ['light_lines', 'light lines draw the model with the stripe ramp', async (context) => {
    const p = await open(context, pages.lightLines);
    await expectRunning(p);
    const img = await canvasPixels(p.page);
    const cam = {eye: scenes.CAMERA.eye, tar: scenes.CAMERA.target};
    const top = project(cam, scenes.CAMERA.angle, img.width, img.height, [0, -0.3, 0.95]), bottom = project(cam, scenes.CAMERA.angle, img.width, img.height, [0, -0.3, -0.95]);
    let flips = 0, dark = null;
    for (let y = Math.ceil(top[1]); y < bottom[1]; ++y) {
      const v = pixel(img, top[0], y), l = (v[0] + v[1] + v[2]) / 3;
      const now = l < 70 ? true : l > 190 ? false : dark;
      if (dark !== null && now !== dark) ++flips;
      dark = now;
    }
    expect(flips >= 4, 'the sphere shows ' + flips + ' stripe edges');
    await close(p, 'light_lines');
  }],
  ['fallback', 'the model program falls back to the simple shader', (context) => inWindow(context, SMALL, async (context) => {
    const p = await open(context, pages.fallback);
    await expectRunning(p);
    expect(!pngIsUniform(await (await p.page.$('#WebGLCanvas')).screenshot({type: 'png'})), 'the canvas is blank');
    await close(p, 'fallback');
  })],
  ['no_context', 'without a WebGL context the preview and the error text stay; the fold icon switches to the help', async (context) => {
    const p = await open(context, shaderErrorPages.compile, () => { HTMLCanvasElement.prototype.getContext = function () { return null; }; });
    const s = await p.page.evaluate(() => [window.kamPageState, getComputedStyle(document.getElementById('ErrorText')).display, getComputedStyle(document.getElementById('GLPreview')).display]);
    expect(s[0] === 'no context' && s[1] !== 'none' && s[2] !== 'none', 'without a context: ' + s);
    await p.page.click('#fold');
    expect(await p.page.evaluate(() => document.getElementById('GLPreview').style.display) === 'none', 'the fold icon left the preview in place');
    await p.page.mouse.dblclick(W / 2, H / 2);
    await p.page.mouse.wheel(0, 100);
    await drawnFrames(p.page);
    expectClean(p);
    await close(p, 'no_context');
  }],
  ['shader_error', 'a shader error keeps the preview and the error text, and nothing throws', async (context) => {
    let p = null;
    for (const [name, file] of Object.entries(shaderErrorPages)) {
      p = await open(context, file, null, p);
      const s = await p.page.evaluate(() => [window.kamPageState, getComputedStyle(document.getElementById('ErrorText')).display, document.getElementById('ErrorText').textContent,
        getComputedStyle(document.getElementById('GLPreview')).display]);
      expect(s[0] === 'shader error', name + ': the runtime says ' + s[0]);
      expect(s[1] !== 'none' && s[2].includes('Please open HTML page in a WebGL\u2122 capable browser') && s[3] !== 'none', name + ': error text or preview hidden: ' + s);
      await p.page.click('#fold');
      const help = await p.page.evaluate(() => [document.getElementById('HelpText').style.display, document.getElementById('GLPreview').style.display]);
      expect(help[0] === 'block' && help[1] === 'none', name + ': the fold icon does not switch from the preview to the help: ' + help);
      await drag(p.page, 40, 20);
      await p.page.mouse.dblclick(W / 2, H / 2);
      await p.page.mouse.wheel(0, 100);
      await drawnFrames(p.page);
      expect(await p.page.evaluate(() => window.kamPageState) === 'shader error', name + ': the runtime started after all');
      expectClean(p);
      await shoot(p, 'shader_' + name);
    }
    await p.page.close();
  }],
];

async function main(argv) {
  const option = (name) => (argv.indexOf(name) >= 0 ? argv[argv.indexOf(name) + 1] : null);
  const shotsAt = option('--shots'), only = option('--only');
  const onlyCase = option('--case'), registered = option('--keys');
  if (shotsAt) keepPages = true;
  return runOptions.run({shotsAt}, () => runCases(only, onlyCase, registered));
}

async function runCases(only, onlyCase, registered) {
  const chosen = CASES.filter(([key, name]) => (!only || name.includes(only)) && (!onlyCase || key === onlyCase)).map(([, name, run]) => [name, run]);
  // A case no entry names would never run; a name that matches nothing would pass having checked nothing.
  const missing = registered === null ? [] : CASES.map(([key]) => key).filter((key) => !registered.split(',').includes(key));
  let started = {browser: null};
  try {
    if (missing.length) throw new Error('cases without a ctest entry: ' + missing.join(', '));
    if (chosen.length === 0) throw new Error('no case is named ' + JSON.stringify(onlyCase || only));
    // A case taking no context needs no browser.
    if (chosen.some(([, run]) => run.length > 0)) started = await launch();
  } catch (e) {
    console.error('FAIL: ' + e.message);
    return 1;
  }
  let failures = 0;
  try {
    // The cases a few at once, each worker in a context of its own (its pages then run in a renderer
    // process of their own: in one, a page's frames wait for the others'); the lines print in the
    // table's order.
    const lines = new Array(chosen.length);
    let next = 0;
    const worker = async () => {
      const context = started.browser ? await started.browser.newContext({viewport: {width: W, height: H}}) : null;
      for (let k = next++; k < chosen.length; k = next++) {
        const [name, run] = chosen[k];
        const t0 = Date.now();
        try {
          await run(context);
          lines[k] = 'ok   ' + name + ' (' + ((Date.now() - t0) / 1000).toFixed(1) + ' s)';
        } catch (e) {
          ++failures;
          lines[k] = 'FAIL ' + name + ': ' + e.message.split('\n')[0];
        }
      }
    };
    await Promise.all(Array.from({length: Math.min(CASES_AT_ONCE, chosen.length)}, worker));
    for (const line of lines) console.log(line);
  } finally {
    if (started.browser) await started.browser.close();
  }
  return failures > 0 ? 1 : 0;
}

module.exports = {main};

if (require.main === module) main(process.argv.slice(2)).then((code) => process.exit(code), (e) => { console.error(e.stack); process.exit(1); });
