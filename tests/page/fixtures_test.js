// The page check on its fixtures, in one browser: a page that draws passes; a script error, a canvas
// left blank, a marker never set, a body hidden under a tinted picture and a request to another address
// each fail, with the reason
// reported. Exits non-zero when the
// harness judges any fixture otherwise, or when no WebGL context can be made.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {launch, checkPage} = require('./check_page');

// The pages made from a template at the start: name -> the template and what replaces {{PICTURE}}.
const MADE = {
  'clear_picture.html': 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=',
  'tinted_body.html': 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
};

const CASES = [
  {page: 'draws.html', ok: true, expect: (r) => r.blank === false && r.errors.length === 0},
  {page: 'script_error.html', ok: false, expect: (r) => r.errors.some((e) => e.includes('initMeshAna')) && /error/.test(r.why)},
  {page: 'blank.html', ok: false, expect: (r) => r.blank === true && r.errors.length === 0 && r.why === 'the canvas is blank'},
  {page: 'no_marker.html', ok: false, timeoutMs: 1500, expect: (r) => r.why.includes('never set its marker window.kamPageDone')},
  {page: 'outside_request.html', ok: false,
   expect: (r) => r.requests.length === 1 && r.requests[0] === 'http://127.0.0.1:9/picture.png' && r.why.startsWith('the page requests http://127.0.0.1:9/')},
  {page: 'missing.html', ok: false, expect: (r) => r.why.includes('no such page')},
  // A 1 x 1 picture stretched over the page (picture_over_body.html): a transparent one lets the
  // body's colour through, a tinted one is seen at the points where only the body should show.
  {page: 'clear_picture.html', ok: true, expect: (r) => r.body.points.length >= 4 && r.body.expected.join() === '216,220,228'},
  {page: 'tinted_body.html', ok: false, expect: (r) => r.body.points.length >= 4 && /^the body shows rgb\(/.test(r.why)},
];

async function main() {
  // The made pages in a folder of this run's own.
  const made = fs.mkdtempSync(path.join(os.tmpdir(), 'kam_page_fixtures.'));
  const template = fs.readFileSync(path.join(__dirname, 'fixtures', 'picture_over_body.html'), 'utf8');
  for (const [name, png] of Object.entries(MADE)) fs.writeFileSync(path.join(made, name), template.replace('{{PICTURE}}', png));
  const fixture = (name) => path.join(name in MADE ? made : path.join(__dirname, 'fixtures'), name);
  let started;
  try {
    started = await launch();
  } catch (e) {
    console.error('FAIL: ' + e.message);
    fs.rmSync(made, {recursive: true, force: true});
    return 1;
  }
  console.log('WebGL renderer: ' + started.renderer);
  let failures = 0;
  try {
    // Every fixture at once, each in a tab of one context; the lines print in the table's order.
    const context = await started.browser.newContext({viewport: {width: 1024, height: 768}});
    const results = await Promise.all(CASES.map((c) =>
      checkPage(started.browser, fixture(c.page), Object.assign({context}, c.timeoutMs ? {timeoutMs: c.timeoutMs} : {}))));
    CASES.forEach((c, k) => {
      const r = results[k];
      const right = r.ok === c.ok && c.expect(r);
      console.log((right ? 'ok   ' : 'FAIL ') + c.page + ': ' + (r.ok ? 'passed' : 'failed: ' + r.why));
      if (!right) ++failures;
    });
  } finally {
    await started.browser.close();
    fs.rmSync(made, {recursive: true, force: true});
  }
  return failures > 0 ? 1 : 0;
}

module.exports = {main};

if (require.main === module) main().then((code) => process.exit(code), (e) => { console.error(e.stack); process.exit(1); });
