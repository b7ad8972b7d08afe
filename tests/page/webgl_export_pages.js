// The page writer's pages in Chromium: write_test_pages (C++) writes a known scene, a page without
// analyses and one page per hostile text; each must run without a console error, draw, and show
// its dots (the known scene also its notes, one line break a break typed, and an opaque canvas); a
// hostile page must run none of its text as script and show every text as written.
//
//   node webgl_export_pages.js WRITE_TEST_PAGES HEAD.html OUTPUT_FOLDER [draw | hostile I N]
//
// checks every page, or only the drawing pages and the dot (draw), or only the hostile pages whose
// index is I modulo N (hostile I N; the unescaped control page with I = 0), so that the checks can
// run as entries side by side.
//
//   node webgl_export_pages.js --written OUTPUT_FOLDER [draw | hostile I N]
//
// checks the same of pages write_test_pages has written there already (ctest writes them once, in
// a setup entry, for the entries that check them).
'use strict';

const fs = require('fs');
const path = require('path');
const {run, launchWriting, checkPage, pngPixels, canvasAlpha} = require('./check_page');

// What an HTML parser makes of a text's line ends.
const parsed = (s) => s.replace(/\r\n?/g, '\n');

// The texts of the user slots as the page shows them.
function shownTexts() {
  const text = (q) => { const e = document.querySelector(q); return e ? e.textContent : null; };
  const h4 = Array.from(document.querySelectorAll('#HelpText h4')).map((e) => e.textContent);
  const shadow = document.querySelector('#LTShadow');
  const author = shadow ? shadow.cloneNode(true) : null;
  if (author && author.querySelector('h2')) author.querySelector('h2').remove();
  const variant = document.querySelector('#Variant');
  return {
    hostile: window.__kamHostile === undefined ? null : String(window.__kamHostile),
    title: text('#LTShadow h2'),
    author: author ? author.textContent : null,
    links: Array.from(document.querySelectorAll('a[href]')).map((a) => a.getAttribute('href')),
    notes: text('#HelpText pre'),
    created: h4[0] || null,
    display: h4[1] || null,
    dot: text('#dot1'),
    dotShown: (() => { const d = document.getElementById('dot1'); return d ? getComputedStyle(d).display !== 'none' : false; })(),
    variant: variant ? variant.getAttribute('title') : null,
    scripts: document.scripts.length,
    state: window.kamPageState,
  };
}

async function main(argv) {
  const written = argv[0] === '--written';
  const [writer, head, out, part, ...share] = written ? [null, null, ...argv.slice(1)] : argv;
  const [index, of] = share.map(Number);
  const badPart = part !== undefined && !(part === 'draw' && !share.length) &&
    !(part === 'hostile' && share.length === 2 && Number.isInteger(index) && Number.isInteger(of) && index >= 0 && index < of);
  if ((!written && (!writer || !head)) || !out || badPart) {
    console.error('usage: node webgl_export_pages.js WRITE_TEST_PAGES HEAD.html OUTPUT_FOLDER [draw | hostile I N]\n' +
      '       node webgl_export_pages.js --written OUTPUT_FOLDER [draw | hostile I N]');
    return 2;
  }
  const drawn = part === undefined || part === 'draw', hostileShare = part === undefined ? [0, 1] : part === 'hostile' ? [index, of] : null;
  // The pages are written while the browser starts (the writer makes its folder), unless they were
  // written before.
  const started = await launchWriting(written ? null : () => {
    fs.rmSync(out, {recursive: true, force: true});
    return run(writer, [head, out]);
  });
  if (!started) return 1;
  let manifest;
  try {
    manifest = JSON.parse(fs.readFileSync(path.join(out, 'manifest.json'), 'utf8'));
  } catch (e) {
    await started.browser.close();
    console.error('FAIL: no pages written in ' + out + ': ' + e.message);
    return 1;
  }

  // The parts at once, their lines printed in this order at the end: the pages that must draw, the
  // scene's dot and analyses, and the hostile pages, spread over a few tabs.
  const lines = [[], [], []];
  const note = (part, ok, name, why) => lines[part].push({ok, name, why});
  const HOSTILE_TABS = 4;
  try {
    // The runtime runs and draws; the pages' own functions and the analysis parts are all defined.
    // On the same loads: the scene's analysis dot is placed and shown, and the analysis mesh and
    // curves are drawn: the scene differs from the page without them, seen by the same camera, in a
    // good part of the canvas.
    const drawing = (async () => {
      if (!drawn) return;
      const canvases = {};
      // On the canvas as the whole check took it, once the page had drawn after its marker.
      const inspect = {
        [manifest.scene]: async (page, result) => {
          const s = await page.evaluate(shownTexts);
          note(1, s.state === 'running' && s.dotShown && s.dot === '\u00a0P1\u00a0' && manifest.sceneDots === 1, manifest.scene + ' dot',
            JSON.stringify({state: s.state, dot: s.dot, shown: s.dotShown}));
          note(1, s.notes === parsed(manifest.sceneNotes), manifest.scene + ' notes, one line break a break typed', JSON.stringify(s.notes));
          const a = await canvasAlpha(page);
          note(1, a.pixels > 0 && a.translucent === 0 && a.contextAlpha === false, manifest.scene + ' model opaque over the page',
            JSON.stringify(a));
          canvases.scene = pngPixels(result.canvasPng);
        },
        [manifest.empty]: async (page, result) => {
          canvases.empty = pngPixels(result.canvasPng);
        },
      };
      const names = [manifest.scene, manifest.empty];
      const results = await Promise.all(names.map((name) => checkPage(started.browser, path.join(out, name), {inspect: inspect[name]})));
      results.forEach((r, k) => note(0, r.ok, names[k], r.why));
      const {scene, empty} = canvases;
      let differing = 0, n = 0;
      if (scene && empty) {
        n = Math.min(scene.data.length, empty.data.length) / scene.channels;
        for (let i = 0; i < n; ++i)
          if (!scene.data.subarray(i * scene.channels, i * scene.channels + 3).equals(empty.data.subarray(i * empty.channels, i * empty.channels + 3))) ++differing;
      }
      if (!scene) note(1, false, manifest.scene + ' dot', 'not checked: the page did not load');
      note(1, n > 0 && differing > n / 50, manifest.scene + ' draws its analyses', differing + ' of ' + n + ' pixels differ from ' + manifest.empty);
    })();
    // The hostile pages, each tab taking every HOSTILE_TABS-th; a navigation starts each page afresh.
    // Their checks read texts and the runtime's state, no pixel: a small window, whose software
    // frames cost little.
    const context = await started.browser.newContext({viewport: {width: 256, height: 192}});
    // This run's share of the hostile pages, by their index in the manifest.
    const mine = hostileShare ? manifest.hostile.map((c, k) => k).filter((k) => k % hostileShare[1] === hostileShare[0]) : [];
    const hostile = [];
    const tab = async (first) => {
      // A tab only where there is a page for it (the drawing entry has none).
      const control = first === 0 && hostileShare && hostileShare[0] === 0;
      if (!control && first >= mine.length) return;
      const page = await context.newPage();
      let errors = [];
      page.on('pageerror', (e) => errors.push(String(e)));
      page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
      if (control) {
        await page.goto('file://' + path.resolve(out, manifest.control));
        // The control's text runs as the page loads; waited for up to the time it was given before.
        await page.waitForFunction(() => window.__kamHostile !== undefined, null, {timeout: 300}).catch(() => {});
        const control = await page.evaluate(shownTexts);
        note(2, control.hostile === '1', manifest.control + ' (an unescaped text runs)', 'the detector missed it');
      }
      for (let m = first; m < mine.length; m += HOSTILE_TABS) {
        const k = mine[m], c = manifest.hostile[k];
        const file = path.join(out, c.page);
        errors = [];
        await page.goto('file://' + path.resolve(file));
        const ran = await page.waitForFunction(() => window.kamPageDone === true, null, {timeout: 20000}).then(() => true, () => false);
        // Give handlers of elements (onerror of a broken image, onload, ontoggle) time to fire.
        await page.waitForTimeout(100);
        const s = await page.evaluate(shownTexts);
        const want = parsed(c.text);
        const problems = [];
        if (!ran || s.state !== 'running') problems.push('the runtime did not run: ' + s.state);
        if (s.hostile !== null) problems.push('the text ran as script');
        if (errors.length) problems.push('errors: ' + errors.join(' | '));
        if (s.title !== want) problems.push('title ' + JSON.stringify(s.title));
        if (s.notes !== want) problems.push('notes ' + JSON.stringify(s.notes));
        if (s.created !== 'Created using ' + want + '.') problems.push('creator ' + JSON.stringify(s.created));
        if (s.display !== 'Display using ' + want + '.') problems.push('display name ' + JSON.stringify(s.display));
        if (s.dot !== '\u00a0' + want + '\u00a0') problems.push('dot ' + JSON.stringify(s.dot));
        if (s.variant !== 'Activate ' + want) problems.push('variant ' + JSON.stringify(s.variant));
        const safeLink = /^(https?|mailto):[^\s\u0000-\u001f\u007f-\u009f\u2028\u2029]+$/i.test(c.text);
        // A link is an address only with a safe scheme; else both texts are shown as written.
        if (safeLink ? s.links[0] !== want : s.links.some((l) => l === want || /^\s*j\s*a\s*v\s*a/i.test(l)))
          problems.push('links ' + JSON.stringify(s.links));
        if (!safeLink && s.author !== 'Author:\u00a0' + want + ' ' + want) problems.push('author ' + JSON.stringify(s.author));
        hostile[m] = {ok: problems.length === 0, name: c.page + ' ' + JSON.stringify(c.text.slice(0, 40)), why: problems.join('; ')};
      }
    };
    const tabs = [];
    for (let first = 0; first < HOSTILE_TABS; ++first) tabs.push(tab(first));
    await Promise.all([drawing, ...tabs]);
    for (const h of hostile) lines[2].push(h);
    await context.close();
  } finally {
    await started.browser.close();
  }
  let failures = 0;
  for (const l of lines.flat()) {
    console.log((l.ok ? 'ok   ' : 'FAIL ') + l.name + (l.ok ? '' : ': ' + l.why));
    if (!l.ok) ++failures;
  }
  console.log(failures ? failures + ' failure(s)' : 'all pages passed');
  return failures ? 1 : 0;
}

module.exports = {main};

if (require.main === module) main(process.argv.slice(2)).then((code) => process.exit(code), (e) => { console.error(e.stack); process.exit(1); });
