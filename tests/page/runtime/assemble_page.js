// Builds a WebGL page the way the export plug-in assembles one: the test page head (shader scripts,
// style sheet, the open main script with KAMVector and KAMMat), the generated functions, the viewer
// runtime display/webgl/webgl_runtime.js, the timer function and the body that the page tail writes.
// Head and runtime go through the same text-block squeeze as the page writer's (runs of blanks shrink
// to one, trailing blanks and line ends vanish), so the page tests the one-line form.
//
// What the runtime needs of a page:
// - Generated functions, every one defined (empty when there is nothing), called by initWebGL in order:
//     initBack(tlcol, blcol, trcol, brcol)                      corner colours, KAMVectors (x, y, z = r, g, b)
//     initVB(gl, posLoc, normLoc, texLoc, mi, buff, bl, mat)    pushes also buffSz, vis
//     initMeshAna(gl, ANAposLoc, ANAnormLoc, ANAtexLoc, ANAbuff, ANAbl, ANAtexIdx)
//     initCurves(gl, CposLoc, cols, lbuff, lbl)                 pushes also cvis (and cvisVar)
//     initCurvesAna(gl, CposLoc, cols, lbuff, lbl)
//     initDots(dtpts)  initDotsAna(dtpts)                       push also dvis (and dvisVar)
//     initEnv(gl, EposLoc, EtexLoc, Etex2Loc, Eparm, Ebuff, Ebl)
//     initSettings()                                            sets gammaR, hdrReflect, exposure, bbmin/bbmax/envmin/envmax.setXYZ
//     initView(veye, vtar, vx, vy)                              returns the view angle, negative for a parallel view
//     initTextures(textures, bumpmaps)  initEnvTextures(envtextures)
//     initLightLines()  initAnaTextures(ANAtextures)  initTimer()
//   The generated code may use the runtime's globals gl, canvas, cvis, dvis, dvisVar, vis, buffSz, LL*.
//   initTimer (written by the page tail) calls window.requestAnimFrame(renderAnim, canvas) and, for
//   automatic variants, window.requestAnimVariant(renderVariant, canvas); with variants the page
//   defines switchVariant() and switchVariant0(), ... itself.
// - Body: <body onload="initWebGL();" onresize="OnResize();" ondblclick="OnDBL(event)">, elements
//   "TRL", "BX", "Container", "HelpText" (onmousedown="OnHelp(event)"), optional "GLPreview",
//   "ErrorText", for framed styles "Icon"/"edge", "Edge"/"edge1", "Fold"/"fold" (each image with
//   onmousedown="OnHelp(event)"), "WebGLCanvas" inside "GLCanvas", dot elements "dot1", "dot2", ...
//   (display:none, position:absolute), and the hidden images "btex", "lltex", "anatex1"..., "tex1"...,
//   "bump1"..., "etex1"..., "cube1".."cube6", "diff1".."diff6", "spec1".."spec60" when present.
// - The runtime file must end with a line end (the text block drops text after the last one).
// When the runtime has run it sets window.kamPageDone = true and window.kamPageState to "running",
// or to why it stopped ("no context", "no WebGL", "shader error", "failed: ...").
'use strict';

const fs = require('fs');
const path = require('path');

const ROOT = path.resolve(__dirname, '..', '..', '..');
const RUNTIME = path.join(ROOT, 'display', 'webgl', 'webgl_runtime.js');
const HEAD = path.join(__dirname, 'head.html');

// The page writer's text block: per line, a blank that ends the line or precedes another blank is
// dropped, the line end too; text after the last line end is not written; one "\n" ends the block.
function textBlock(text) {
  const lines = text.split('\n');
  lines.pop();
  return lines.map((l) => {
    let r = '';
    for (let i = 0; i < l.length; ++i) if (!(l[i] === ' ' && (i === l.length - 1 || l[i + 1] === ' '))) r += l[i];
    return r;
  }).join('') + '\n';
}

const escapeHtml = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

function colorToHex(r, g, b) {
  const h = (v) => v.toString(16).toUpperCase().padStart(2, '0');
  return '#' + h(r) + h(g) + h(b);
}

// A small PNG (8-bit RGB, or RGBA when alpha is set) as a data URL, for ramps, icons and previews.
function pngDataUrl(width, height, pixel, alpha) {
  const n = alpha ? 4 : 3;
  const zlib = require('zlib');
  const crcTable = [];
  for (let n = 0; n < 256; ++n) {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    crcTable.push(c >>> 0);
  }
  const crc = (buf) => { let c = 0xffffffff; for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8); return (c ^ 0xffffffff) >>> 0; };
  const chunk = (type, body) => {
    const len = Buffer.alloc(4); len.writeUInt32BE(body.length);
    const tb = Buffer.concat([Buffer.from(type, 'latin1'), body]);
    const c = Buffer.alloc(4); c.writeUInt32BE(crc(tb));
    return Buffer.concat([len, tb, c]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0); ihdr.writeUInt32BE(height, 4); ihdr[8] = 8; ihdr[9] = alpha ? 6 : 2;
  const raw = Buffer.alloc(height * (width * n + 1));
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const p = pixel(x, y), at = y * (width * n + 1) + 1 + x * n;
      for (let k = 0; k < n; ++k) raw[at + k] = k < 3 ? p[k] : (p[3] === undefined ? 255 : p[3]);
    }
  }
  const png = Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
    chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
  return 'data:image/png;base64,' + png.toString('base64');
}

// The page-turn pictures: the turned corner, transparent above its diagonal so the help shows there.
const ICON = pngDataUrl(16, 16, (x, y) => (x > y ? [0, 0, 0, 0] : x + 1 === y || x === y ? [60, 60, 60, 255] : [235, 235, 225, 255]), true);

// options: parts (the generated functions as script text), style (0..2 framed, 3 fullscreen), animate
// (turntable at start), variantsMode (3 starts the variant timer), dots ([{label, rgb}]), images
// ([{id, src}] hidden images), preview (data URL or none), notes, head (replaces the head text).
function assemblePage(options) {
  const o = Object.assign({parts: '', style: 0, animate: false, variantsMode: 1, dots: [], images: [], preview: null, notes: 'Test notes.'}, options);
  const head = o.head !== undefined ? o.head : fs.readFileSync(HEAD, 'utf8');
  const framed = o.style !== 3;
  let page = textBlock(head);
  page += o.parts;
  page += textBlock(fs.readFileSync(RUNTIME, 'utf8'));
  page += 'function initTimer(){animate=' + (o.animate ? 1 : 0) + ';window.requestAnimFrame(renderAnim, canvas);';
  page += o.variantsMode === 3 ? 'animVariants=1;window.requestAnimVariant(renderVariant, canvas);}' : '}';
  page += '</script>\n';
  page += '<body onload="initWebGL();" onresize="OnResize();"  ondblclick="OnDBL(event)">';
  page += '<div id="TRL"></div><div id="BX"></div>';
  page += '<div id="LTShadow"><h2>Runtime test</h2></div>';
  page += '<div id="Container">';
  const usage = '<h3>Usage:</h3><ul><li>Hold left mouse button to rotate.</li></ul>';
  page += '<div id="HelpText" onmousedown="OnHelp(event)"><h3>Notes:</h3><pre>' + escapeHtml(o.notes) + '</pre><h4>Created using the test.</h4> ' + usage + '</div>\n';
  if (o.preview) page += '<div id="GLPreview" style="background-image:url(\'' + o.preview + '\');"  width=100% height=100%></div>\n';
  page += '<div id="ErrorText"><h2>Please wait WebGL content is loading ...</h2></div>\n';
  page += '<noscript><div id="ErrorText"><h2>Please enable JavaScript to view this page correctly !</h2></div></noscript>\n';
  if (framed) {
    page += '<div id="Icon"><img id="edge" width="32" height="32" title="Click to turn the page." src="' + ICON + '" onmousedown="OnHelp(event)"></div>\n';
    page += '<div id="Edge"><img id="edge1" width="32" height="32" title="Click to turn the page." src="' + ICON + '" onmousedown="OnHelp(event)"></div>\n';
    page += '<div id="Fold"><img id="fold" width="32" height="32" title="Click to see notes and help." src="' + ICON + '" onmousedown="OnHelp(event)"></div>\n';
  }
  page += '<div id="GLCanvas"><canvas id="WebGLCanvas"></canvas></div>\n';
  o.dots.forEach((d, i) => {
    const text = d.rgb[0] + d.rgb[1] + d.rgb[2] >= 255 ? 'color:#000' : 'color:#fff';
    page += '<div id="dot' + (i + 1) + '" style="position:absolute;background-color:' + colorToHex(d.rgb[0], d.rgb[1], d.rgb[2]) + ';' + text +
      ';z-index: 3;display:none;border-radius: 10px;-moz-border-radius: 10px;-webkit-border-radius: 10px;">&nbsp;' + escapeHtml(d.label) + '&nbsp;</div>\n';
  });
  o.images.forEach((im) => { page += '<img id="' + im.id + '" style="display:none" src="' + im.src + '"/>\n'; });
  page += '</div>\n';
  page += '</body></html>\n';
  return page;
}

module.exports = {assemblePage, textBlock, pngDataUrl, colorToHex, RUNTIME, HEAD};
