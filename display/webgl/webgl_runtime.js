/* Viewer runtime of the WebGL page. It sets up WebGL, fills its buffers through the functions the
   page generates, draws the model, environment, analysis meshes, curves, light lines and dots, and
   turns, pans and zooms the view by mouse, wheel and touch. The page writes it as one line with runs
   of blanks squeezed: every statement ends with a semicolon and every comment is a block comment. */

var gl = null; var canvas = null; var preview = null; var errorText = null;
var cols = []; var lbuff = []; var lbl = []; var cvis = []; var cvisVar = [];
var dtpts = []; var dvis = []; var dvisVar = [];
var ANAbuff = []; var ANAbl = []; var ANAtexIdx = []; var ANAtextures = [];
var textures = []; var bumpmaps = []; var envtextures = [];
var mi = []; var buff = []; var buffSz = []; var bl = []; var mat = []; var vis = []; var matVar = []; var visVar = [];
var Eparm = []; var Ebuff = []; var Ebl = []; var Evis = []; var EvisVar = [];
var bbmin = new KAMVector(9999, 9999, 9999); var bbmax = new KAMVector(-9999, -9999, -9999);
var envmin = new KAMVector(9999, 9999, 9999); var envmax = new KAMVector(-9999, -9999, -9999);
var animate = 0; var animVariants = 0; var currVariant = 0; var nVariants = 1;
var LLScal = 1; var LLVec = new KAMVector(1, 0, 0); var LLTrans = 0;
var LLdx = new KAMVector(1, 0, 0); var LLdy = new KAMVector(0, 1, 0); var LLMode = 0;
var gammaR = 1; var hdrReflect = 0; var exposure = 1;
var veye = new KAMVector(0, -10, 0); var vtar = new KAMVector(0, 0, 0);
var vx = new KAMVector(1, 0, 0); var vy = new KAMVector(0, 0, -1);
var va = 45; var vpersp = 1;
var scal = 1; var fade = 0; var fullscr = 0; var needsUpdate = 1;
var tlcol = new KAMVector(0.62, 0.66, 0.72); var trcol = new KAMVector(0.62, 0.66, 0.72);
var blcol = new KAMVector(0.93, 0.94, 0.96); var brcol = new KAMVector(0.93, 0.94, 0.96);

/* Runtime state of its own. */
var shaderError = 0; var glRunning = 0; var hasFold = 0; var lastDir = 1;
var posLoc = -1; var normLoc = -1; var texLoc = -1; var CposLoc = -1;
var EposLoc = -1; var EtexLoc = -1; var Etex2Loc = -1;
var ANAposLoc = -1; var ANAnormLoc = -1; var ANAtexLoc = -1;
var backProg = null; var cProg = null; var envProg = null; var llProg = null; var anaProg = null; var matProg = null;
var backTex = null; var llTex = null; var envCube = null; var diffCube = null; var specCubes = [];
var white2D = null; var grey2D = null; var greyCube = null; var quadBuff = null;
var mvMat = new KAMMat(); var prMat = new KAMMat(); var envPrMat = new KAMMat();
var mouseButton = -1; var mouseX = 0; var mouseY = 0; var enabledAttribs = [];
var animFrames = 0; var touchLast = 0; var touchX = 0; var touchY = 0; var touchDist = 0; var repaintPending = 0;

function kamEl(id) { return document.getElementById(id); }
function kamShow(el, on) { if (el) { el.style.display = on ? 'block' : 'none'; } }
function kamVec(v) { return new KAMVector(v.x, v.y, v.z); }
function kamCopyMat(m) {
  var r = new KAMMat(); var k = ['m00', 'm01', 'm02', 'm03', 'm10', 'm11', 'm12', 'm13', 'm20', 'm21', 'm22', 'm23', 'm30', 'm31', 'm32', 'm33']; var i;
  for (i = 0; i < 16; i++) { r[k[i]] = m[k[i]]; }
  return r;
}
/* Point through a matrix: fields mCR hold column C, row R. */
function kamXform(m, x, y, z, w) {
  return [m.m00 * x + m.m10 * y + m.m20 * z + m.m30 * w, m.m01 * x + m.m11 * y + m.m21 * z + m.m31 * w,
    m.m02 * x + m.m12 * y + m.m22 * z + m.m32 * w, m.m03 * x + m.m13 * y + m.m23 * z + m.m33 * w];
}
function kamIsPow2(n) { return n > 0 && (n & (n - 1)) === 0; }
function kamDirty() {
  needsUpdate = 1;
  if (glRunning && !repaintPending) { repaintPending = 1; window.setTimeout(function () { repaintPending = 0; doRepaint(); }, 0); }
}

/* Calls a function the page generates; a missing one or one that throws is reported and skipped. */
function kamCall(name, args) {
  var f = window[name];
  if (typeof f !== 'function') { if (window.console) { console.error('WebGL page: function ' + name + ' is missing'); } return undefined; }
  try { return f.apply(window, args); } catch (e) { if (window.console) { console.error('WebGL page: ' + name + ' failed: ' + e); } }
  return undefined;
}

/* Shaders: an element of another type or one that does not compile marks a shader error, unless
   the caller only tries it. */
function kamShader(id, mark) {
  var el = kamEl(id); var sh = null; var type;
  if (el && el.type === 'x-shader/x-vertex') { type = gl.VERTEX_SHADER; } else if (el && el.type === 'x-shader/x-fragment') { type = gl.FRAGMENT_SHADER; } else { if (mark) { shaderError = 1; } return null; }
  sh = gl.createShader(type);
  if (!sh) { if (mark) { shaderError = 1; } return null; }
  gl.shaderSource(sh, el.text || el.textContent || '');
  gl.compileShader(sh);
  if (!gl.getShaderParameter(sh, gl.COMPILE_STATUS)) { gl.deleteShader(sh); if (mark) { shaderError = 1; } return null; }
  return sh;
}
function kamProgram(vsId, fsId, attribs, uniforms, mark) {
  var vs = kamShader(vsId, mark); var fs = kamShader(fsId, mark); var p; var r; var i;
  if (!vs || !fs) { return null; }
  p = gl.createProgram();
  gl.attachShader(p, vs); gl.attachShader(p, fs); gl.linkProgram(p);
  if (!gl.getProgramParameter(p, gl.LINK_STATUS)) { if (mark) { shaderError = 1; } return null; }
  r = {prog: p, a: {}, u: {}};
  for (i = 0; i < attribs.length; i++) { r.a[attribs[i]] = gl.getAttribLocation(p, attribs[i]); }
  for (i = 0; i < uniforms.length; i++) { r.u[uniforms[i]] = gl.getUniformLocation(p, uniforms[i]); }
  return r;
}

/* Textures from the page's hidden images. */
function kamSetFilter(target, w, h) {
  if (kamIsPow2(w) && kamIsPow2(h)) {
    gl.texParameteri(target, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(target, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);
    gl.generateMipmap(target);
  } else {
    gl.texParameteri(target, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(target, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
  }
}
function kamImage(id) {
  var el = kamEl(id);
  if (!el || !el.complete || !el.naturalWidth) { return null; }
  return el;
}
function kamImageTexture(id) {
  var img = kamImage(id); var t;
  if (!img) { return null; }
  t = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, t);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, img);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  kamSetFilter(gl.TEXTURE_2D, img.naturalWidth, img.naturalHeight);
  return t;
}
function kamCubeTexture(prefix, first) {
  var faces = [gl.TEXTURE_CUBE_MAP_POSITIVE_X, gl.TEXTURE_CUBE_MAP_NEGATIVE_X, gl.TEXTURE_CUBE_MAP_POSITIVE_Y,
    gl.TEXTURE_CUBE_MAP_NEGATIVE_Y, gl.TEXTURE_CUBE_MAP_POSITIVE_Z, gl.TEXTURE_CUBE_MAP_NEGATIVE_Z];
  var imgs = []; var i; var t; var s;
  for (i = 0; i < 6; i++) { imgs.push(kamImage(prefix + (first + i))); if (!imgs[i]) { return null; } }
  s = imgs[0].naturalWidth;
  for (i = 0; i < 6; i++) { if (imgs[i].naturalWidth !== s || imgs[i].naturalHeight !== s) { return null; } }
  t = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_CUBE_MAP, t);
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, true);
  for (i = 0; i < 6; i++) { gl.texImage2D(faces[i], 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, imgs[i]); }
  gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
  gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_CUBE_MAP, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  kamSetFilter(gl.TEXTURE_CUBE_MAP, s, s);
  return t;
}
/* One-pixel stand-ins, so that no sampler is ever left without a texture. */
function kamPixelTexture(target, r, g, b) {
  var t = gl.createTexture(); var px = new Uint8Array([r, g, b, 255]); var i;
  gl.bindTexture(target, t);
  if (target === gl.TEXTURE_2D) { gl.texImage2D(target, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, px); } else {
    for (i = 0; i < 6; i++) { gl.texImage2D(gl.TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE, px); }
  }
  gl.texParameteri(target, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
  gl.texParameteri(target, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
  return t;
}
function kamBind(unit, target, t) { gl.activeTexture(gl.TEXTURE0 + unit); gl.bindTexture(target, t); }

/* Enables exactly the given attribute arrays. */
function kamAttribs(locs) {
  var want = []; var i;
  for (i = 0; i < locs.length; i++) { if (locs[i] >= 0) { want[locs[i]] = 1; } }
  for (i = 0; i < 16; i++) {
    if (want[i] && !enabledAttribs[i]) { gl.enableVertexAttribArray(i); enabledAttribs[i] = 1; }
    if (!want[i] && enabledAttribs[i]) { gl.disableVertexAttribArray(i); enabledAttribs[i] = 0; }
  }
}

function kamBuildPrograms() {
  backProg = kamProgram('back-vs', 'back-fs', ['aPos'], ['viewport', 'scal', 'colormap', 'usecolormap', 'topLeftColor', 'bottomLeftColor', 'topRightColor', 'bottomRightColor'], 1);
  cProg = kamProgram('c-vs', 'c-fs', ['aPos'], ['color', 'mvMatrix', 'prMatrix'], 1);
  envProg = kamProgram('env-vs', 'env-fs', ['aPos', 'aTex', 'aTex2'], ['mvMatrix', 'prMatrix', 'tex', 'intensity', 'gamma_reci', 'use_texture', 'fade', 'color'], 1);
  llProg = kamProgram('lightlines-vs', 'lightlines-fs', ['aPos', 'aNorm'], ['mvMatrix', 'prMatrix', 'tex', 'light', 'scale', 'dX', 'dY', 'mode', 'eye'], 1);
  anaProg = kamProgram('ana-vs', 'ana-fs', ['aPos', 'aNorm', 'aTex'], ['mvMatrix', 'prMatrix', 'colormap'], 1);
  if (cProg) { CposLoc = cProg.a.aPos; }
  if (envProg) { EposLoc = envProg.a.aPos; EtexLoc = envProg.a.aTex; Etex2Loc = envProg.a.aTex2; }
  if (anaProg) { ANAposLoc = anaProg.a.aPos; ANAnormLoc = anaProg.a.aNorm; ANAtexLoc = anaProg.a.aTex; }
}
function kamBuildModelProgram() {
  var u = ['mvMatrix', 'prMatrix', 'difCol', 'specCol', 'envCube', 'refl', 'trans', 'refr', 'shine', 'reflCol', 'invmv', 'texmode', 'tex', 'diffCube', 'useDiff', 'specCube', 'bumpmap', 'useBump', 'bumpIntens', 'bumpRefl', 'useSpec', 'gamma', 'hdrReflect', 'exposure'];
  matProg = kamProgram('mat-vs', 'mat-fs', ['aPos', 'aNorm', 'aTex'], u, 0);
  if (!matProg) { matProg = kamProgram('shad-vs', 'shad-fs', ['aPos', 'aNorm', 'aTex'], u, 1); }
  if (!matProg) { return; }
  posLoc = matProg.a.aPos; normLoc = matProg.a.aNorm; texLoc = matProg.a.aTex;
  gl.useProgram(matProg.prog);
  gl.uniform1i(matProg.u.envCube, 0); gl.uniform1i(matProg.u.tex, 1); gl.uniform1i(matProg.u.diffCube, 2);
  gl.uniform1i(matProg.u.specCube, 3); gl.uniform1i(matProg.u.bumpmap, 4);
}

/* Window-relative sizes of the canvas and the trapezoid behind it. */
function OnResize() {
  var w = window.innerWidth; var h = window.innerHeight; var trl = kamEl('TRL');
  if (!canvas) { return; }
  if (fullscr) { canvas.width = w; canvas.height = h; } else { canvas.width = Math.floor(w * 0.8 + 0.5); canvas.height = Math.floor(h * 0.7 + 0.5); }
  canvas.style.width = canvas.width + 'px'; canvas.style.height = canvas.height + 'px';
  if (trl) {
    trl.style.width = Math.floor(w * 0.8 + 12) + 'px'; trl.style.top = Math.floor(h * 0.18) + 'px';
    trl.style.borderLeftWidth = Math.floor(w / 10) + 'px'; trl.style.borderRightWidth = Math.max(0, Math.floor(w / 10) - 12) + 'px';
    trl.style.borderTopWidth = Math.floor(h * 0.7) + 'px';
  }
  if (gl) { gl.viewport(0, 0, canvas.width, canvas.height); }
  kamDirty();
}

function kamSetFullscreen(on) {
  var c = kamEl('Container'); var fold = kamEl('Fold');
  fullscr = on ? 1 : 0;
  if (c) {
    if (fullscr) { c.style.left = '0px'; c.style.top = '0px'; c.style.width = '100%'; c.style.height = '100%'; c.style.borderWidth = '0px'; } else { c.style.left = '10%'; c.style.top = '18%'; c.style.width = '80%'; c.style.height = '70%'; c.style.borderWidth = '6px'; }
  }
  if (hasFold) { kamShow(fold, !fullscr && scal >= 1); }
}

function OnDBL(e) {
  var help = kamEl('HelpText');
  if (hasFold) { kamSetFullscreen(!fullscr); } else {
    if (canvas) { canvas.style.display = 'none'; }
    if (help) { help.style.zIndex = 10; }
  }
  OnResize();
}

function OnHelp(e) {
  var help = kamEl('HelpText');
  if (!glRunning) {
    if (help && preview) {
      if (preview.style.display !== 'none') { help.style.display = 'block'; preview.style.display = 'none'; } else { help.style.display = 'none'; preview.style.display = 'block'; }
    }
    return;
  }
  if (fade !== 0) { return; }
  if (!hasFold && canvas && canvas.style.display === 'none') {
    canvas.style.display = 'block'; if (help) { help.style.zIndex = ''; }
    kamDirty(); return;
  }
  fade = scal >= 1 ? -0.03 : 0.03;
  kamDirty();
}

/* Camera. The lengths of vx and vy carry the half-width of a parallel view; their senses are kept. */
function kamViewDir() { var d = kamVec(vtar); d.sub(veye); d.norm(); return d; }
function kamScreenAxes() {
  var d = kamViewDir(); var up = kamVec(vy); var r; up.norm(); r = d.cross(up); r.norm(); up = r.cross(d); up.norm();
  return {dir: d, right: r, up: up};
}
function kamKeepHorizontal() {
  var d = kamViewDir(); var lx = vx.length(); var ly = vy.length(); var nx; var ny; var w;
  if (Math.abs(vy.z) <= 0.01 * ly) { return; }
  w = new KAMVector(0, 0, vy.z < 0 ? -1 : 1);
  nx = d.cross(w);
  if (nx.length() < 1e-9) { return; }
  nx.norm(); if (nx.dot(vx) < 0) { nx.mul(-1); } nx.mul(lx);
  ny = d.cross(nx); ny.norm(); if (ny.dot(vy) < 0) { ny.mul(-1); } ny.mul(ly);
  vx.set(nx); vy.set(ny);
}
function kamTurn(angle, axis) {
  var e = kamVec(veye); var a = kamVec(axis);
  if (angle === 0) { return; }
  a.norm(); e.sub(vtar); e.rot(angle, a); e.add(vtar); veye.set(e); vx.rot(angle, a); vy.rot(angle, a);
}
function kamRotate(dx, dy) {
  kamTurn(-dy, kamScreenAxes().right);
  kamTurn(-dx, new KAMVector(0, 0, 1));
  kamKeepHorizontal();
  kamDirty();
}
function kamMoveBoth(v) { veye.add(v); vtar.add(v); }
function kamPan(dx, dy) {
  var ax = kamScreenAxes(); var d = kamVec(veye); var dist; var m;
  d.sub(vtar); dist = d.length();
  m = kamVec(ax.right); m.mul(-dx / Math.max(1, window.innerWidth) * dist);
  kamMoveBoth(m);
  m = kamVec(ax.up); m.mul(dy / Math.max(1, window.innerHeight) * dist);
  kamMoveBoth(m);
  kamDirty();
}
function kamDolly(f) { var v = kamVec(veye); v.sub(vtar); v.mul(f); kamMoveBoth(v); kamDirty(); }

/* Wheel: a positive delta widens the view, towards or away from the point under the cursor. */
function kamZoomAt(delta, cx, cy) {
  var r = canvas.getBoundingClientRect(); var w = Math.max(1, canvas.width); var h = Math.max(1, canvas.height);
  var ox = ((cx - r.left) - w / 2) / (w / 2); var oy = (h / 2 - (cy - r.top)) / (h / 2);
  var ax = kamScreenAxes(); var p; var t; var dist; var v; var k;
  if (vpersp) {
    v = kamVec(vtar); v.sub(veye); dist = v.length();
    t = Math.tan(va / 360 * Math.PI);
    p = kamVec(vtar);
    v = kamVec(ax.right); v.mul(ox * t * (w / h) * dist); p.add(v);
    v = kamVec(ax.up); v.mul(oy * t * dist); p.add(v);
    v = kamVec(veye); v.sub(p); v.mul(delta / 30);
    kamMoveBoth(v);
  } else {
    k = (1 - delta / 30) * 0.075; if (delta > 0) { k = -k; }
    vx.mul(1 + delta / 30); vy.mul(1 + delta / 30);
    v = kamVec(ax.right); v.mul(vx.length() * ox * k); kamMoveBoth(v);
    v = kamVec(ax.up); v.mul(vy.length() * oy * k); kamMoveBoth(v);
  }
  kamDirty();
}
function kamOnWheel(e) {
  var delta = 0;
  e = e || window.event;
  if (e.wheelDelta) { delta = -e.wheelDelta / 30; } else if (e.deltaY) { delta = e.deltaMode === 1 ? e.deltaY : e.deltaY / 30; } else if (e.detail) { delta = e.detail; }
  delta = Math.max(-15, Math.min(15, delta));
  if (delta !== 0) { kamZoomAt(delta, e.clientX, e.clientY); }
  if (e.preventDefault) { e.preventDefault(); }
  return false;
}

function kamTurntableToggle() {
  if (animate === 0) { animate = lastDir; } else { animate = -animate; lastDir = animate; }
}
function kamTurntableStop() { if (animate !== 0) { lastDir = animate; animate = 0; } }
function kamOnMouseDown(e) {
  e = e || window.event;
  mouseButton = e.button; mouseX = e.clientX; mouseY = e.clientY;
  kamTurntableToggle();
  if (e.preventDefault) { e.preventDefault(); }
  return false;
}
function kamOnMouseUp(e) { mouseButton = -1; }
function kamOnMouseMove(e) {
  var dx; var dy;
  e = e || window.event;
  if (mouseButton < 0) { return; }
  dx = e.clientX - mouseX; dy = e.clientY - mouseY; mouseX = e.clientX; mouseY = e.clientY;
  if (dx === 0 && dy === 0) { return; }
  kamTurntableStop();
  if (mouseButton === 1) { kamDolly(dy / 90); } else if (e.shiftKey || e.ctrlKey) { kamPan(dx, dy); } else { kamRotate(dx / 3, dy / 3); }
}
function kamTouchDist(t) { var x = t[0].clientX - t[1].clientX; var y = t[0].clientY - t[1].clientY; return Math.sqrt(x * x + y * y); }
function kamOnTouchStart(e) {
  var now = new Date().getTime(); var t = e.touches;
  if (t.length === 1) {
    if (now - touchLast < 300) { OnDBL(e); }
    touchLast = now; touchX = t[0].clientX; touchY = t[0].clientY;
  } else if (t.length >= 2) { touchDist = kamTouchDist(t); }
  kamTurntableToggle();
  if (e.preventDefault) { e.preventDefault(); }
}
function kamOnTouchMove(e) {
  var t = e.touches; var d; var s;
  kamTurntableStop();
  if (t.length >= 2) {
    d = kamTouchDist(t);
    if (touchDist > 0 && d > 0) { s = d / touchDist; if (s < 1) { kamDolly(s / 20); } else if (s > 1) { kamDolly(-1 / s / 20); } }
    touchDist = d;
  } else if (t.length === 1) {
    kamRotate((t[0].clientX - touchX) / 2, (t[0].clientY - touchY) / 2);
    touchX = t[0].clientX; touchY = t[0].clientY;
  }
  if (e.preventDefault) { e.preventDefault(); }
}

/* Depth range from a box seen from the eye; an empty or absurd box gives a range about the target. */
function kamDepthRange(bmin, bmax) {
  var d = kamViewDir(); var lo = 1e30; var hi = -1e30; var i; var c; var s; var diag; var v; var front = 0.1; var nearP; var farP;
  var ok = bmin.x <= bmax.x && bmin.y <= bmax.y && bmin.z <= bmax.z && Math.abs(bmin.x) < 1e30 && Math.abs(bmin.y) < 1e30 && Math.abs(bmin.z) < 1e30 && Math.abs(bmax.x) < 1e30 && Math.abs(bmax.y) < 1e30 && Math.abs(bmax.z) < 1e30;
  if (!ok) { v = kamVec(vtar); v.sub(veye); s = v.length(); return [Math.max(0.01, s * 0.01), Math.max(s * 100, 10.01)]; }
  for (i = 0; i < 8; i++) {
    c = new KAMVector(i & 1 ? bmax.x : bmin.x, i & 2 ? bmax.y : bmin.y, i & 4 ? bmax.z : bmin.z);
    c.sub(veye); s = c.dot(d); lo = Math.min(lo, s); hi = Math.max(hi, s);
  }
  v = kamVec(bmax); v.sub(bmin); diag = v.length();
  if (document.documentMode) { front = 0.4; }
  nearP = Math.max(0.01, lo - front * diag); farP = Math.max(hi + 0.1 * diag, nearP + 10);
  return [nearP, farP];
}
function kamProjection(range) {
  var m = new KAMMat(); var a = canvas.width / Math.max(1, canvas.height); var w = vx.length();
  if (vpersp) { m.createPerspective(va, a, range[0], range[1]); } else { m.createOrtho(-w, w, -w / a, w / a, range[0], range[1]); }
  return m;
}

function kamDrawBack(s) {
  var p = backProg; var c = [tlcol, blcol, trcol, brcol]; var n = ['topLeftColor', 'bottomLeftColor', 'topRightColor', 'bottomRightColor']; var i;
  if (!p) { return; }
  gl.useProgram(p.prog);
  gl.uniform2f(p.u.viewport, canvas.width, canvas.height);
  gl.uniform1f(p.u.scal, s);
  for (i = 0; i < 4; i++) { gl.uniform4f(p.u[n[i]], c[i].x, c[i].y, c[i].z, 1); }
  kamBind(0, gl.TEXTURE_2D, backTex || white2D); gl.uniform1i(p.u.colormap, 0); gl.uniform1i(p.u.usecolormap, backTex ? 1 : 0);
  gl.bindBuffer(gl.ARRAY_BUFFER, quadBuff);
  kamAttribs([p.a.aPos]);
  gl.vertexAttribPointer(p.a.aPos, 3, gl.FLOAT, false, 12, 0);
  gl.disable(gl.DEPTH_TEST); gl.disable(gl.BLEND); gl.disable(gl.CULL_FACE);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  gl.enable(gl.DEPTH_TEST);
}

function kamPlaceDots() {
  var n = Math.floor(dtpts.length / 3); var i; var el; var p; var sx; var sy; var r = canvas.getBoundingClientRect(); var pr; var on; var mvp; var op; var bx; var by;
  for (i = 0; i < n; i++) {
    el = kamEl('dot' + (i + 1));
    if (!el) { continue; }
    on = 0;
    if (scal >= 1 && dvis[i] !== 0 && dvis[i] !== undefined && canvas.style.display !== 'none') {
      mvp = kamXform(mvMat, dtpts[3 * i], dtpts[3 * i + 1], dtpts[3 * i + 2], 1);
      p = kamXform(prMat, mvp[0], mvp[1], mvp[2], mvp[3]);
      if (p[3] > 0) {
        sx = (p[0] / p[3] + 1) * 0.5 * canvas.width; sy = (1 - p[1] / p[3]) * 0.5 * canvas.height;
        on = sx >= 0 && sy >= 0 && sx <= canvas.width && sy <= canvas.height && Math.abs(p[2] / p[3]) <= 1;
      }
    }
    if (!on) { el.style.display = 'none'; continue; }
    el.style.display = 'block';
    op = el.offsetParent;
    pr = op ? op.getBoundingClientRect() : {left: -window.pageXOffset, top: -window.pageYOffset};
    bx = op ? op.clientLeft - op.scrollLeft : 0; by = op ? op.clientTop - op.scrollTop : 0;
    el.style.left = Math.round(r.left - pr.left - bx + sx - 10 - ((el.textContent || '').length - 12) * 3) + 'px';
    el.style.top = Math.round(r.top - pr.top - by + sy - 10) + 'px';
  }
}

function kamMatUniforms(p) {
  gl.uniformMatrix4fv(p.u.mvMatrix, false, new Float32Array(mvMat.asArray()));
  gl.uniformMatrix4fv(p.u.prMatrix, false, new Float32Array(prMat.asArray()));
}

function kamDrawEnv() {
  var p = envProg; var i; var e; var stride; var t; var inten;
  if (!p || Ebuff.length === 0) { return; }
  gl.useProgram(p.prog);
  gl.enable(gl.CULL_FACE); gl.cullFace(gl.FRONT);
  gl.enable(gl.BLEND); gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.uniformMatrix4fv(p.u.mvMatrix, false, new Float32Array(mvMat.asArray()));
  gl.uniform1i(p.u.tex, 0);
  for (var pass = 0; pass < 2; pass++) {
    if (pass === 0) { gl.colorMask(false, false, false, false); gl.enable(gl.DEPTH_TEST); gl.uniformMatrix4fv(p.u.prMatrix, false, new Float32Array(prMat.asArray())); } else { gl.colorMask(true, true, true, true); gl.disable(gl.DEPTH_TEST); gl.uniformMatrix4fv(p.u.prMatrix, false, new Float32Array(envPrMat.asArray())); }
    for (i = 0; i < Ebuff.length; i++) {
      if (Evis[i] === 0 || !Ebl[i]) { continue; }
      e = 8 * i; stride = Eparm[e + 6] > 0 ? 28 : 20;
      t = Eparm[e + 4] >= 0 ? envtextures[Eparm[e + 4]] : null;
      inten = Eparm[e + 5] > 0 ? Eparm[e + 3] : Eparm[e + 3] * exposure;
      gl.uniform1f(p.u.intensity, inten); gl.uniform1f(p.u.gamma_reci, Eparm[e + 7] === undefined ? 1 : Eparm[e + 7]);
      gl.uniform1i(p.u.use_texture, t ? 0 : -1); gl.uniform1i(p.u.fade, Eparm[e + 6] > 0 ? 1 : 0);
      gl.uniform4f(p.u.color, Eparm[e], Eparm[e + 1], Eparm[e + 2], 1);
      kamBind(0, gl.TEXTURE_2D, t || white2D);
      gl.bindBuffer(gl.ARRAY_BUFFER, Ebuff[i]);
      kamAttribs(stride === 28 ? [p.a.aPos, p.a.aTex, p.a.aTex2] : [p.a.aPos, p.a.aTex]);
      gl.vertexAttribPointer(p.a.aPos, 3, gl.FLOAT, false, stride, 0);
      if (p.a.aTex >= 0) { gl.vertexAttribPointer(p.a.aTex, 2, gl.FLOAT, false, stride, 12); }
      if (stride === 28 && p.a.aTex2 >= 0) { gl.vertexAttribPointer(p.a.aTex2, 2, gl.FLOAT, false, stride, 20); } else if (p.a.aTex2 >= 0) { gl.vertexAttrib2f(p.a.aTex2, 0.5, 0.5); }
      gl.drawArrays(gl.TRIANGLES, 0, Ebl[i]);
    }
  }
  gl.colorMask(true, true, true, true); gl.enable(gl.DEPTH_TEST); gl.disable(gl.CULL_FACE); gl.disable(gl.BLEND);
}

function kamDrawModel(transparent) {
  var p = matProg; var i; var m; var t; var b; var useTex; var stride; var inv;
  if (!p) { return; }
  gl.useProgram(p.prog);
  kamMatUniforms(p);
  inv = kamCopyMat(mvMat); inv.invert();
  gl.uniformMatrix4fv(p.u.invmv, false, new Float32Array(inv.asArray()));
  gl.uniform1f(p.u.gamma, gammaR); gl.uniform1i(p.u.hdrReflect, hdrReflect); gl.uniform1f(p.u.exposure, exposure);
  kamBind(0, gl.TEXTURE_CUBE_MAP, envCube || greyCube);
  kamBind(2, gl.TEXTURE_CUBE_MAP, diffCube || greyCube); gl.uniform1i(p.u.useDiff, diffCube ? 1 : 0);
  for (i = 0; i < buff.length; i++) {
    if (vis[i] === 0 || !bl[i]) { continue; }
    m = 18 * (mi[i] || 0);
    if (mat.length < m + 18) { continue; }
    if ((mat[m + 10] > 0) !== transparent) { continue; }
    stride = buffSz[i] || 32;
    t = mat[m + 13] > 0 && mat[m + 14] >= 0 ? textures[mat[m + 14]] : null;
    b = mat[m + 15] + 1 !== 0 && mat[m + 16] !== 0 ? bumpmaps[mat[m + 15]] : null;
    useTex = stride >= 32 && (t || b);
    gl.uniform3f(p.u.difCol, mat[m], mat[m + 1], mat[m + 2]);
    gl.uniform3f(p.u.specCol, mat[m + 3], mat[m + 4], mat[m + 5]);
    gl.uniform3f(p.u.reflCol, mat[m + 6], mat[m + 7], mat[m + 8]);
    gl.uniform1f(p.u.refl, mat[m + 9]); gl.uniform1f(p.u.trans, mat[m + 10]); gl.uniform1f(p.u.refr, mat[m + 11]); gl.uniform1f(p.u.shine, mat[m + 12]);
    gl.uniform1i(p.u.texmode, useTex && t ? mat[m + 13] : 0);
    gl.uniform1i(p.u.useBump, useTex && b ? 1 : 0); gl.uniform1f(p.u.bumpIntens, mat[m + 16]); gl.uniform1i(p.u.bumpRefl, mat[m + 17] > 0 ? 1 : 0);
    gl.uniform1i(p.u.useSpec, specCubes.length === 10 ? 1 : 0);
    kamBind(1, gl.TEXTURE_2D, t || white2D); kamBind(4, gl.TEXTURE_2D, b || grey2D);
    kamBind(3, gl.TEXTURE_CUBE_MAP, specCubes.length === 10 ? specCubes[Math.max(0, Math.min(9, Math.floor(mat[m + 12] / 25.6)))] : greyCube);
    gl.bindBuffer(gl.ARRAY_BUFFER, buff[i]);
    kamAttribs(useTex ? [posLoc, normLoc, texLoc] : [posLoc, normLoc]);
    gl.vertexAttribPointer(posLoc, 3, gl.FLOAT, false, stride, 0);
    if (normLoc >= 0) { gl.vertexAttribPointer(normLoc, 3, gl.FLOAT, false, stride, 12); }
    if (texLoc >= 0) { if (useTex) { gl.vertexAttribPointer(texLoc, 2, gl.FLOAT, false, stride, 24); } else { gl.vertexAttrib2f(texLoc, 0, 0); } }
    gl.drawArrays(gl.TRIANGLES, 0, bl[i] * 3);
  }
}

function kamDrawLightLines() {
  var p = llProg; var i; var stride; var e;
  if (!p) { return; }
  gl.useProgram(p.prog);
  kamMatUniforms(p);
  kamBind(0, gl.TEXTURE_2D, llTex); gl.uniform1i(p.u.tex, 0);
  gl.uniform3f(p.u.light, LLVec.x, LLVec.y, LLVec.z); gl.uniform1f(p.u.scale, LLScal);
  gl.uniform3f(p.u.dX, LLdx.x, LLdx.y, LLdx.z); gl.uniform3f(p.u.dY, LLdy.x, LLdy.y, LLdy.z); gl.uniform1i(p.u.mode, LLMode);
  e = kamViewDir(); gl.uniform3f(p.u.eye, e.x, e.y, e.z);
  for (i = 0; i < buff.length; i++) {
    if (vis[i] === 0 || !bl[i]) { continue; }
    stride = buffSz[i] || 32;
    gl.bindBuffer(gl.ARRAY_BUFFER, buff[i]);
    kamAttribs([p.a.aPos, p.a.aNorm]);
    gl.vertexAttribPointer(p.a.aPos, 3, gl.FLOAT, false, stride, 0);
    if (p.a.aNorm >= 0) { gl.vertexAttribPointer(p.a.aNorm, 3, gl.FLOAT, false, stride, 12); }
    gl.drawArrays(gl.TRIANGLES, 0, bl[i] * 3);
  }
}

function kamDrawAnalysis() {
  var p = anaProg; var i; var t;
  if (!p || ANAbuff.length === 0) { return; }
  gl.useProgram(p.prog);
  kamMatUniforms(p); gl.uniform1i(p.u.colormap, 0);
  for (i = 0; i < ANAbuff.length; i++) {
    if (!ANAbl[i]) { continue; }
    t = ANAtextures[ANAtexIdx[i] - 1];
    kamBind(0, gl.TEXTURE_2D, t || white2D);
    gl.bindBuffer(gl.ARRAY_BUFFER, ANAbuff[i]);
    kamAttribs([p.a.aPos, p.a.aNorm, p.a.aTex]);
    gl.vertexAttribPointer(p.a.aPos, 3, gl.FLOAT, false, 28, 0);
    if (p.a.aNorm >= 0) { gl.vertexAttribPointer(p.a.aNorm, 3, gl.FLOAT, false, 28, 12); }
    if (p.a.aTex >= 0) { gl.vertexAttribPointer(p.a.aTex, 1, gl.FLOAT, false, 28, 24); }
    gl.drawArrays(gl.TRIANGLES, 0, ANAbl[i] * 3);
  }
}

function kamDrawCurves() {
  var p = cProg; var i;
  if (!p || lbuff.length === 0) { return; }
  gl.useProgram(p.prog);
  kamMatUniforms(p);
  for (i = 0; i < lbuff.length; i++) {
    if (cvis[i] === 0 || !lbl[i]) { continue; }
    gl.uniform3f(p.u.color, cols[3 * i], cols[3 * i + 1], cols[3 * i + 2]);
    gl.bindBuffer(gl.ARRAY_BUFFER, lbuff[i]);
    kamAttribs([p.a.aPos]);
    gl.vertexAttribPointer(p.a.aPos, 3, gl.FLOAT, false, 12, 0);
    gl.drawArrays(gl.LINE_STRIP, 0, lbl[i]);
  }
}

/* The page-turn images grow while the page is turned away; the fold icon shows otherwise. */
function kamPageTurnIcons() {
  var s; var i; var ids = ['edge', 'edge1']; var el;
  if (!hasFold) { return; }
  for (i = 0; i < 2; i++) {
    el = kamEl(ids[i]);
    if (!el) { continue; }
    if (scal < 1) { s = Math.max(0, 1 - scal); el.style.width = Math.round(s * canvas.width + 12) + 'px'; el.style.height = Math.round(s * canvas.height + 12) + 'px'; el.style.display = 'block'; } else { el.style.display = 'none'; }
  }
  kamShow(kamEl('Fold'), scal >= 1 && !fullscr);
}

function doRepaint() {
  var useLL;
  if (!glRunning || !needsUpdate) { return; }
  needsUpdate = 0;
  kamPageTurnIcons();
  if (scal <= 0) { kamPlaceDots(); gl.clearColor(0, 0, 0, 0); gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT); return; }
  gl.viewport(0, 0, canvas.width, canvas.height);
  gl.clearColor(0.47, 0.47, 0.47, 0); gl.clearDepth(1); gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
  kamDrawBack(1);
  mvMat = new KAMMat(); mvMat.createLookAt(veye, vtar, vy);
  prMat = kamProjection(kamDepthRange(bbmin, bbmax));
  envPrMat = kamProjection(kamDepthRange(envmin, envmax));
  kamPlaceDots();
  gl.enable(gl.DEPTH_TEST); gl.depthFunc(gl.LEQUAL);
  kamDrawEnv();
  useLL = llTex && llProg;
  if (useLL && !(LLTrans > 0)) { kamDrawLightLines(); } else {
    kamDrawModel(false);
    if (useLL) { gl.enable(gl.BLEND); gl.blendFunc(gl.ONE, gl.ONE); kamDrawLightLines(); gl.disable(gl.BLEND); }
  }
  kamDrawAnalysis();
  kamDrawCurves();
  gl.enable(gl.BLEND); gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  kamDrawModel(true);
  gl.disable(gl.BLEND);
  if (scal < 1) { kamDrawBack(scal < 0.02 ? 0 : scal); }
}

function renderAnim() {
  window.requestAnimFrame(renderAnim, canvas);
  animFrames++;
  if (!glRunning) { return; }
  if (animate !== 0) { kamTurn(animate * 0.075, new KAMVector(0, 0, 1)); kamKeepHorizontal(); needsUpdate = 1; }
  if (fade !== 0) {
    scal += fade;
    if (scal <= 0) { scal = 0; fade = 0; } else if (scal >= 1) { scal = 1; fade = 0; }
    needsUpdate = 1;
  }
  doRepaint();
}

function renderVariant() {
  window.requestAnimVariant(renderVariant, canvas);
  if (animVariants !== 0 && typeof window.switchVariant === 'function') {
    try { window.switchVariant(); } catch (e) { if (window.console) { console.error('WebGL page: switchVariant failed: ' + e); } }
    kamDirty();
  }
}

/* The frame request keeps one frame loop: a second request for the frame already asked for is dropped. */
var kamFrameAsked = 0;
window.requestAnimFrame = (function () {
  var raf = window.requestAnimationFrame || window.webkitRequestAnimationFrame || window.mozRequestAnimationFrame;
  var ask = raf ? function (cb) { raf.call(window, cb); } : function (cb) { window.setTimeout(cb, 1000 / 60); };
  return function (cb, el) {
    if (cb !== renderAnim) { ask(cb); return; }
    if (kamFrameAsked) { return; }
    kamFrameAsked = 1;
    ask(function () { kamFrameAsked = 0; renderAnim(); });
  };
})();
window.requestAnimVariant = function (cb, el) { window.setTimeout(cb, 5000); };

function kamAddVisibility(list, from, count) { var i; var k; for (i = from; i < count; i++) { for (k = 0; k < nVariants; k++) { list.push(1); } } }

function kamStart() {
  var ctxNames = ['webgl', 'experimental-webgl', 'webkit-3d', 'moz-webgl']; var i; var n0; var d0; var c;
  canvas = kamEl('WebGLCanvas'); preview = kamEl('GLPreview'); errorText = kamEl('ErrorText');
  /* The page's own handler that hides the loading note gives way to the body's onload. */
  kamShow(kamEl('loading'), 0);
  if (errorText) { errorText.innerHTML = '<h2>Please open HTML page in a WebGL&trade; capable browser to view it correctly ! </h2><p>See <a href="https://get.webgl.org/">get.webgl.org</a> to learn whether and how your browser shows WebGL.</p>'; }
  if (!canvas) { return 'no canvas'; }
  hasFold = kamEl('Fold') ? 1 : 0;
  if (hasFold) { kamShow(kamEl('Fold'), 1); kamSetFullscreen(0); } else { kamSetFullscreen(1); }
  OnResize();
  if (!window.WebGLRenderingContext) { return 'no WebGL'; }
  for (i = 0; i < ctxNames.length && !gl; i++) {
    try { gl = canvas.getContext(ctxNames[i], {alpha: false, antialias: true, stencil: false}); } catch (e) { gl = null; }
  }
  if (!gl) { return 'no context'; }
  white2D = kamPixelTexture(gl.TEXTURE_2D, 255, 255, 255); grey2D = kamPixelTexture(gl.TEXTURE_2D, 128, 128, 255);
  greyCube = kamPixelTexture(gl.TEXTURE_CUBE_MAP, 128, 128, 128);
  backTex = kamImageTexture('btex'); llTex = kamImageTexture('lltex');
  kamBuildPrograms();
  envCube = kamCubeTexture('cube', 1);
  if (kamEl('diff1')) { diffCube = kamCubeTexture('diff', 1); }
  if (kamEl('spec1')) { for (i = 0; i < 10; i++) { c = kamCubeTexture('spec', 6 * i + 1); if (!c) { specCubes = []; break; } specCubes.push(c); } }
  kamBuildModelProgram();
  if (shaderError) { return 'shader error'; }
  kamCall('initBack', [tlcol, blcol, trcol, brcol]);
  kamCall('initVB', [gl, posLoc, normLoc, texLoc, mi, buff, bl, mat]);
  kamCall('initMeshAna', [gl, ANAposLoc, ANAnormLoc, ANAtexLoc, ANAbuff, ANAbl, ANAtexIdx]);
  kamCall('initCurves', [gl, CposLoc, cols, lbuff, lbl]);
  if (cvis.length > 0 && cvisVar.length >= cvis.length) { nVariants = Math.max(1, Math.floor(cvisVar.length / cvis.length)); }
  n0 = cvis.length;
  kamCall('initCurvesAna', [gl, CposLoc, cols, lbuff, lbl]);
  kamAddVisibility(cvisVar, n0, cvis.length);
  kamCall('initDots', [dtpts]);
  d0 = dvis.length;
  kamCall('initDotsAna', [dtpts]);
  kamAddVisibility(dvisVar, d0, dvis.length);
  kamCall('initEnv', [gl, EposLoc, EtexLoc, Etex2Loc, Eparm, Ebuff, Ebl]);
  for (i = Evis.length; i < Ebuff.length; i++) { Evis.push(1); }
  kamCall('initSettings', []);
  va = kamCall('initView', [veye, vtar, vx, vy]);
  if (typeof va !== 'number' || !isFinite(va) || va === 0) { va = 45; }
  vpersp = va > 0 ? 1 : 0; va = Math.abs(va);
  kamCall('initTextures', [textures, bumpmaps]);
  kamCall('initEnvTextures', [envtextures]);
  kamCall('initLightLines', []);
  kamCall('initAnaTextures', [ANAtextures]);
  quadBuff = gl.createBuffer();
  gl.bindBuffer(gl.ARRAY_BUFFER, quadBuff);
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0]), gl.STATIC_DRAW);
  gl.enable(gl.DEPTH_TEST); gl.depthFunc(gl.LEQUAL); gl.clearDepth(1); gl.clearColor(0.47, 0.47, 0.47, 0);
  if (lbuff.length > 0) { gl.enable(gl.POLYGON_OFFSET_FILL); gl.polygonOffset(2, 3); }
  if (shaderError) { return 'shader error'; }
  kamShow(errorText, 0); kamShow(preview, 0); kamShow(kamEl('BX'), 1); kamShow(kamEl('TRL'), 1);
  if (hasFold) { kamShow(kamEl('Edge'), 1); kamShow(kamEl('Icon'), 1); }
  canvas.addEventListener('mousedown', kamOnMouseDown, false);
  document.addEventListener('mousemove', kamOnMouseMove, false);
  document.addEventListener('mouseup', kamOnMouseUp, false);
  canvas.addEventListener('wheel', kamOnWheel, {passive: false});
  if (!('onwheel' in document)) { canvas.addEventListener('DOMMouseScroll', kamOnWheel, false); }
  /* A dot lies over the canvas: the wheel over it zooms as over the canvas. */
  for (i = 1; kamEl('dot' + i); i++) {
    kamEl('dot' + i).addEventListener('wheel', kamOnWheel, {passive: false});
    if (!('onwheel' in document)) { kamEl('dot' + i).addEventListener('DOMMouseScroll', kamOnWheel, false); }
  }
  canvas.addEventListener('touchstart', kamOnTouchStart, {passive: false});
  canvas.addEventListener('touchmove', kamOnTouchMove, {passive: false});
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); }, false);
  glRunning = 1; needsUpdate = 1;
  kamCall('initTimer', []);
  doRepaint();
  window.requestAnimFrame(renderAnim, canvas);
  return '';
}

/* Without a context or with a shader error the preview picture and the error text stay. */
function initWebGL() {
  var why;
  try { why = kamStart(); } catch (e) { why = 'failed: ' + e; glRunning = 0; if (window.console) { console.error('WebGL page: ' + why); } }
  window.kamPageState = why === '' ? 'running' : why;
  window.kamPageDone = true;
}
