// Full pages of host documents in Chromium: write_scene_pages has the export plug-in write a textured
// shaded scene with two dots, a mesh in wireframe and an empty document, each also with a hostile text
// in every user field, alone and beside the main plug-in, and a surface in the main plug-in's shaded
// curvature analysis. Every page must run without a console error or an outside request; a model
// page shows the model where the view's centre is (the canvas centre differs from the page's
// background), opaque (nothing under the canvas shows through it), its dots with their labels,
// hostile texts as typed, none of them run, and the analysis colour where the analysis is; every page
// hides its loading note once it runs and, framed, has a fold image large enough to click.
//
//   node scene_pages.js WRITE_SCENE_PAGES OUTPUT_FOLDER [alone|with_main [plain|hostile|SCENE]]
//   node scene_pages.js --written OUTPUT_FOLDER [plain|hostile|SCENE]
//
// The second checks pages write_scene_pages has written there already (ctest writes each partner's
// pages once, in a setup entry, for the entries that check them): all of them, or the plain or
// hostile ones, or those of one scene.
'use strict';

const fs = require('fs');
const path = require('path');
const {run, launchWriting, checkPage, pngPixels, canvasAlpha} = require('./check_page');

const SCENES = ['textured', 'mesh_wireframe', 'empty', 'patch'];

async function main(argv) {
  const written = argv[0] === '--written';
  const [writer, out, ...only] = written ? [null, ...argv.slice(1)] : argv;
  if ((!written && !writer) || !out || (written && only.length > 1) ||
      (written && only.length === 1 && !['plain', 'hostile', ...SCENES].includes(only[0]))) {
    console.error('usage: node scene_pages.js WRITE_SCENE_PAGES OUTPUT_FOLDER [alone|with_main [plain|hostile|SCENE]]\n' +
      '       node scene_pages.js --written OUTPUT_FOLDER [plain|hostile|SCENE]');
    return 2;
  }
  // The pages are written while the browser starts, unless they were written before.
  const started = await launchWriting(written ? null : () => {
    fs.rmSync(out, {recursive: true, force: true});
    fs.mkdirSync(out, {recursive: true});
    return run(writer, [out, ...only]);
  });
  if (!started) return 1;
  const lines = [];
  try {
    const manifest = JSON.parse(fs.readFileSync(path.join(out, 'manifest.json'), 'utf8'));
    const texts = written ? only[0] : null;
    const chosen = manifest.pages.filter((c) => !texts || (texts === 'plain' ? !c.hostile : texts === 'hostile' ? c.hostile : c.scene === texts));
    // A choice that matches nothing would pass having checked nothing.
    if (chosen.length === 0) throw new Error('no page of ' + JSON.stringify(texts) + ' in ' + out);
    await Promise.all(chosen.map(async (c) => {
      const file = path.join(out, c.page);
      // The whole check (errors, outside requests, the marker, a canvas that is drawn), then this
      // page's own checks on the same load.
      const own = [];
      const r = await checkPage(started.browser, file, {inspect: async (page, result) => {
        // A hostile text could run late, from a handler of an element (an image's or a video's
        // onerror, a toggle); no frame marks that, so the hostile pages give it the time they always had.
        if (c.hostile) await page.waitForTimeout(300);
        const s = await page.evaluate(() => {
          const dots = [];
          for (let i = 1; document.getElementById('dot' + i); ++i) {
            const d = document.getElementById('dot' + i);
            dots.push({text: d.textContent, shown: getComputedStyle(d).display !== 'none'});
          }
          const c = document.querySelector('canvas').getBoundingClientRect();
          const notes = document.querySelector('#HelpText pre');
          const loading = document.getElementById('loading');
          const fold = document.getElementById('fold');
          const foldBox = fold ? fold.getBoundingClientRect() : null;
          return {dots, title: document.title, heading: (document.querySelector('#LTShadow h2') || {}).textContent,
            notes: notes ? notes.textContent : null, loading: loading ? getComputedStyle(loading).display : null,
            fold: foldBox ? {w: foldBox.width, h: foldBox.height, shown: getComputedStyle(fold.parentElement).display !== 'none'} : null,
            hostile: window.__kamHostile === undefined ? null : String(window.__kamHostile), state: window.kamPageState,
            canvas: {x: c.left, y: c.top, w: c.width, h: c.height}};
        });
        // The canvas as the whole check took it, once the page had drawn.
        const shot = pngPixels(result.canvasPng);
        const at = (x, y) => { const i = (y * shot.width + x) * shot.channels; return [shot.data[i], shot.data[i + 1], shot.data[i + 2]]; };
        const centre = at(Math.floor(shot.width / 2), Math.floor(shot.height / 2));
        const corner = at(2, 2);
        const near = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) < 12;
        if (c.model) own.push({ok: !near(centre, corner), name: c.page + ' shows its model at the centre', why: 'centre ' + centre + ', corner ' + corner});
        else own.push({ok: near(centre, corner), name: c.page + ' shows only its background', why: 'centre ' + centre + ', corner ' + corner});
        const labels = s.dots.map((d) => d.text.replace(/\u00a0/g, ''));
        own.push({ok: JSON.stringify(labels) === JSON.stringify(c.dots) && s.dots.every((d) => d.shown),
          name: c.page + ' shows its dots', why: JSON.stringify(s.dots)});
        if (c.hostile) {
          own.push({ok: s.hostile === null && s.title === manifest.hostile && s.heading === manifest.hostile &&
            (!c.model || !c.dots.length || s.notes === manifest.hostile),
            name: c.page + ' shows its texts as typed, none run', why: JSON.stringify({hostile: s.hostile, title: s.title, heading: s.heading, notes: s.notes})});
        }
        // The main plug-in's shaded curvature analysis: the apex, at the centre of the Top view, takes the
        // top of the ramp (red); the plain surface of the page without it is grey.
        if (c.analysis !== null) {
          const red = centre[0] > centre[1] + 60 && centre[0] > centre[2] + 60;
          own.push({ok: red === c.analysis, name: c.page + (c.analysis ? ' shows the analysis colour' : ' shows no analysis colour'),
            why: 'centre ' + centre});
        }
        // The drawn model hides what lies under the canvas: no pixel lets the page show through.
        if (c.model) {
          const a = await canvasAlpha(page);
          own.push({ok: a.pixels > 0 && a.translucent === 0, name: c.page + ' draws its model opaque', why: JSON.stringify(a)});
        }
        // A framed page's way to its notes and help is the fold image, which a user must be able to hit.
        if (s.fold) own.push({ok: !s.fold.shown || (s.fold.w >= 32 && s.fold.h >= 32), name: c.page + ' has a fold image to click', why: JSON.stringify(s.fold)});
        // The page's "Please wait" note goes once the viewer runs.
        own.push({ok: s.state !== 'running' || s.loading === 'none', name: c.page + ' hides its loading note once running', why: 'loading ' + s.loading});
        const errors = result.errors.filter((e) => e.startsWith('page error: '));
        own.push({ok: errors.length === 0 && s.state === 'running', name: c.page + ' runs', why: s.state + ' ' + errors.join(' | ')});
      }});
      lines.push({ok: r.ok || (!c.model && r.why === 'the canvas is blank'), name: c.page + ' loads', why: r.why});
      // A page whose load failed before its own checks fails each of them.
      if (own.length === 0) own.push({ok: false, name: c.page + ' shows its model, dots and texts, and runs', why: 'not checked: ' + r.why});
      lines.push(...own);
    }));
  } finally {
    await started.browser.close();
  }
  let failures = 0;
  for (const l of lines) {
    console.log((l.ok ? 'ok   ' : 'FAIL ') + l.name + (l.ok ? '' : ': ' + l.why));
    if (!l.ok) ++failures;
  }
  console.log(failures ? failures + ' failure(s)' : 'all pages passed');
  return failures ? 1 : 0;
}

module.exports = {main};

if (require.main === module) main(process.argv.slice(2)).then((code) => process.exit(code), (e) => { console.error(e); process.exit(1); });
