// Generated page functions written by hand in the forms the page writer and the page assembly emit:
// a shaded sphere (initVB with its material), a circle and a helix (initCurves, initCurvesAna), an
// analysis saddle with a 128 x 2 ramp (initMeshAna, initAnaTextures "anatex1"), labelled dots, light
// lines with their ramp "lltex", and a page whose functions are all empty.
'use strict';

const {pngDataUrl} = require('./assemble_page');

// printf's %g for the few magnitudes used here.
const g = (v) => {
  if (v === 0) return '0';
  const s = Number(v.toPrecision(6));
  return Math.abs(s) >= 1e6 || Math.abs(s) < 1e-4 ? s.toExponential().replace(/e([+-])(\d)$/, 'e$10$2') : String(s);
};

function sphereTriangles(cx, cy, cz, r, nu, nv) {
  const tris = [];
  const point = (i, j) => {
    const u = (i / nu) * 2 * Math.PI, v = (j / nv) * Math.PI - Math.PI / 2;
    const n = [Math.cos(v) * Math.cos(u), Math.cos(v) * Math.sin(u), Math.sin(v)];
    return {p: [cx + r * n[0], cy + r * n[1], cz + r * n[2]], n, t: [i / nu, j / nv]};
  };
  for (let i = 0; i < nu; ++i) {
    for (let j = 0; j < nv; ++j) {
      const a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1), d = point(i, j + 1);
      tris.push([a, b, c], [a, c, d]);
    }
  }
  return tris;
}

// initVB: one block of stride 24 (no texture coordinates) and material 0, as the assembly writes it.
function initVB(tris, material) {
  let s = 'function initVB(gl,posLoc,normLoc,texLoc,mi,buff,bl,mat){ var v,b;\n';
  s += 'mi.push(0);v=new Float32Array([';
  for (const t of tris) {
    for (const q of t) s += [q.p[0], q.p[1], q.p[2], q.n[0], q.n[1], q.n[2]].map(g).join(',') + ',';
    s += '\n';
  }
  s += ']);bl.push(' + tris.length + ');b=gl.createBuffer();buff.push(b);gl.bindBuffer(gl.ARRAY_BUFFER,b);gl.bufferData(gl.ARRAY_BUFFER,v,gl.STATIC_DRAW);';
  s += 'gl.vertexAttribPointer(posLoc,3,gl.FLOAT,false,24,0);gl.vertexAttribPointer(normLoc,3,gl.FLOAT,false,24,12);buffSz.push(24);vis.push(1);';
  s += 'mat.push(' + material.map(g).join(',') + ');\n';
  s += '}\n';
  s += 'function initTextures(textures,bumpmaps){ }\n';
  return s;
}

// initMeshAna as the page writer's analysis mesh: 7 floats a vertex, at most 63,900 floats a buffer.
function initMeshAna(meshes) {
  let s = 'function initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx){ var v,b;\n';
  const close = (n) => ']);ANAbl.push(' + n + ');b=gl.createBuffer();ANAbuff.push(b);gl.bindBuffer(gl.ARRAY_BUFFER,b);gl.bufferData(gl.ARRAY_BUFFER,v,gl.STATIC_DRAW);' +
    'gl.vertexAttribPointer(ANAposLoc,3,gl.FLOAT,false,28,0);gl.vertexAttribPointer(ANAnormLoc,3,gl.FLOAT,false,28,12);gl.vertexAttribPointer(ANAtexLoc,1,gl.FLOAT,false,28,24);';
  for (const m of meshes) {
    s += 'texIdx.push(' + m.texture + ');v=new Float32Array([';
    let floats = 0, n = 0;
    for (const t of m.tris) {
      if (floats > 63900) { s += close(n) + 'texIdx.push(' + m.texture + ');v=new Float32Array(['; floats = 0; n = 0; }
      for (const q of t) s += [q.p[0], q.p[1], q.p[2], q.n[0], q.n[1], q.n[2], q.t].map(g).join(',') + ',';
      floats += 21; ++n;
    }
    s += close(n);
  }
  return s + '}\n';
}

function saddleTriangles(x0, x1, y0, y1, n) {
  const f = (x, y) => 0.35 * Math.sin(2 * (x - x0)) * Math.cos(2 * y);
  const vertex = (i, j) => {
    const x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * j / n, z = f(x, y);
    const fx = 0.7 * Math.cos(2 * (x - x0)) * Math.cos(2 * y), fy = -0.7 * Math.sin(2 * (x - x0)) * Math.sin(2 * y);
    const l = Math.hypot(fx, fy, 1);
    return {p: [x, y, z], n: [-fx / l, -fy / l, 1 / l], t: Math.min(1, Math.max(0, (z + 0.35) / 0.7))};
  };
  const tris = [];
  for (let i = 0; i < n; ++i) {
    for (let j = 0; j < n; ++j) tris.push([vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1)], [vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1)]);
  }
  return tris;
}

function curveFunction(name, curves) {
  let s = 'function ' + name + '(gl,CposLoc,cols,lbuff,lbl){ var v,b;\n';
  for (const c of curves) {
    s += 'cols.push(' + c.rgb.map(g).join(',') + ');v=new Float32Array([' + c.points.map((p) => p.map(g).join(',') + ',').join('') + ']);';
    s += 'lbl.push(' + c.points.length + ');b=gl.createBuffer();lbuff.push(b);gl.bindBuffer(gl.ARRAY_BUFFER,b);gl.bufferData(gl.ARRAY_BUFFER,v,gl.STATIC_DRAW);gl.vertexAttribPointer(CposLoc,3,gl.FLOAT,false,12,0);\n';
    s += 'cvis.push(1);';
  }
  return s + '}\n';
}

function dotFunction(name, dots) {
  let s = 'function ' + name + '(dtpts){\n';
  for (const d of dots) s += 'dtpts.push(' + d.p.map(g).join(',') + ');dvis.push(' + (d.vis === undefined ? 1 : d.vis) + ');';
  return s + '};';
}

function rampPixel(x) {
  const t = x / 127;
  return [Math.round(255 * Math.min(1, Math.max(0, 2 * t - 0.5))), Math.round(255 * (1 - Math.abs(2 * t - 1))), Math.round(255 * Math.min(1, Math.max(0, 1.5 - 2 * t)))];
}
const ANA_RAMP = pngDataUrl(128, 2, (x) => rampPixel(x));
const LL_RAMP = pngDataUrl(64, 1, (x) => (Math.floor(x / 4) % 2 ? [255, 255, 255] : [10, 10, 10]));

const SETTINGS = 'function initSettings(){gammaR = 1;hdrReflect = 0;exposure = 1; bbmin.setXYZ(-1,-1.2,-1);bbmax.setXYZ(3.5,1.2,1.5);' +
  'envmin.setXYZ(3.40282e+38,3.40282e+38,3.40282e+38);envmax.setXYZ(-3.40282e+38,-3.40282e+38,-3.40282e+38);}';
// The camera: eye, target, half-axes (x from the right corner to the left one, y upwards), angle.
const CAMERA = {eye: [1.2, -9, 3], target: [1.2, 0, 0.2], angle: 30};
function viewFunction(camera, parallel) {
  const e = camera.eye, t = camera.target;
  const d = [t[0] - e[0], t[1] - e[1], t[2] - e[2]], l = Math.hypot(...d);
  const right = [d[1] / l, -d[0] / l, 0], rl = Math.hypot(right[0], right[1]);
  const r = [right[0] / rl, right[1] / rl, 0];
  const f = d.map((c) => c / l);
  const up = [r[1] * f[2] - r[2] * f[1], r[2] * f[0] - r[0] * f[2], r[0] * f[1] - r[1] * f[0]];
  const half = l * Math.tan(camera.angle / 360 * Math.PI);
  const vx = r.map((c) => -c * half), vy = up.map((c) => c * half);
  return 'function initView(veye,vtar,vx,vy){ veye.x=' + g(e[0]) + ';veye.y=' + g(e[1]) + ';veye.z=' + g(e[2]) + ';vtar.x=' + g(t[0]) + ';vtar.y=' + g(t[1]) + ';vtar.z=' + g(t[2]) + ';' +
    'vx.x=' + g(vx[0]) + ';vx.y=' + g(vx[1]) + ';vx.z=' + g(vx[2]) + ';vy.x=' + g(vy[0]) + ';vy.y=' + g(vy[1]) + ';vy.z=' + g(vy[2]) + ';return ' + g(parallel ? -camera.angle : camera.angle) + '};';
}
const BACK = 'function initBack(tlc,blc,trc,brc){tlc.x=0.55;tlc.y=0.6;tlc.z=0.7;blc.x=0.95;blc.y=0.95;blc.z=0.97;trc.x=0.55;trc.y=0.6;trc.z=0.7;brc.x=0.95;brc.y=0.95;brc.z=0.97;};';
const EMPTY_ENV = 'function initEnv(gl,EposLoc,EtexLoc,Etex2Loc,Eparm,Ebuff,Ebl){}\nfunction initEnvTextures(textures){}\n';
const ANA_TEXTURES = 'function initAnaTextures(textures){ var t0 = gl.createTexture(); textures.push(t0);gl.bindTexture(gl.TEXTURE_2D, t0);' +
  'gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, document.getElementById("anatex1"));' +
  'gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR_MIPMAP_LINEAR);gl.generateMipmap(gl.TEXTURE_2D);}\n';
const NO_LIGHT_LINES = 'function initLightLines(){LLScal=1; LLVec = new KAMVector(1, 0, 0);LLTrans=0;LLdx = new KAMVector(1,0,0); LLdy = new KAMVector(1,0,0); LLMode=0;};';
const LIGHT_LINES = 'function initLightLines(){LLScal=6.000000; LLVec = new KAMVector(0.577350, -0.577350, 0.577350); LLTrans=0; LLdx = new KAMVector(1.000000, 0.000000, 0.000000); LLdy = new KAMVector(0.000000, 1.000000, 0.000000); LLMode=0;}\n';

// A gray, slightly shiny material of 18 numbers.
const MATERIAL = [0.75, 0.72, 0.68, 0.3, 0.3, 0.3, 0.2, 0.2, 0.2, 0.05, 0, 1, 30, 0, -1, -1, 0, 0];
const APEX = [0, 0, 1.05];
const DOTS = {
  page: [{p: [100, 40, 0]}, {p: [0.5, 0, 0.5], vis: 0}],
  analysis: [{p: APEX}],
};
// The dot elements in body order: initDots' dots first, then initDotsAna's.
const DOT_ELEMENTS = [{label: 'Far away', rgb: [255, 255, 0]}, {label: 'Hidden', rgb: [0, 0, 0]}, {label: 'Apex 1', rgb: [200, 30, 30]}];

function circle(cx, cy, cz, r, n) { const pts = []; for (let i = 0; i <= n; ++i) pts.push([cx + r * Math.cos(2 * Math.PI * i / n), cy + r * Math.sin(2 * Math.PI * i / n), cz]); return pts; }
function helix(n) { const pts = []; for (let i = 0; i <= n; ++i) { const a = 4 * Math.PI * i / n; pts.push([2.5 + 0.9 * Math.cos(a), 0.9 * Math.sin(a), -0.8 + 1.6 * i / n]); } return pts; }

// The full scene; parallel gives a parallel view; lightLines draws the model with the light-line ramp.
function fullScene(opts = {}) {
  let s = BACK;
  s += initVB(sphereTriangles(0, 0, 0, 1, 32, 16), MATERIAL);
  s += initMeshAna([{texture: 1, tris: saddleTriangles(1.6, 3.4, -1, 1, 24)}, {texture: 1, tris: []}]);
  s += curveFunction('initCurves', [{rgb: [0.9, 0.1, 0.1], points: circle(0, 0, 0, 1.15, 64)}]);
  s += curveFunction('initCurvesAna', [{rgb: [0.1, 0.2, 0.9], points: helix(120)}, {rgb: [0, 0, 0], points: []}]);
  s += dotFunction('initDots', DOTS.page);
  s += dotFunction('initDotsAna', DOTS.analysis);
  s += EMPTY_ENV + SETTINGS + viewFunction(CAMERA, opts.parallel) + (opts.lightLines ? LIGHT_LINES : NO_LIGHT_LINES) + ANA_TEXTURES;
  const images = [{id: 'anatex1', src: ANA_RAMP}];
  if (opts.lightLines) images.unshift({id: 'lltex', src: LL_RAMP});
  return {parts: s, images, dots: DOT_ELEMENTS};
}

// Every function empty, the analysis ones as the export plug-in's stand-ins when the parts are missing.
const EMPTY_PARTS = 'function initBack(tlc,blc,trc,brc){}\nfunction initVB(gl,posLoc,normLoc,texLoc,mi,buff,bl,mat){ var v,b;\n}\nfunction initTextures(textures,bumpmaps){ }\n' +
  'function initCurves(gl,CposLoc,cols,lbuff,lbl){ var v,b;\n}\nfunction initDots(dtpts){\n};' + EMPTY_ENV +
  'function initSettings(){}function initView(veye,vtar,vx,vy){ }\n' +
  'function initCurvesAna(gl,CposLoc,cols,lbuff,lbl,bbmin,bbmax){};function initDotsAna(dtpts){};' + NO_LIGHT_LINES +
  'function initMeshAna(gl,ANAposLoc,ANAnormLoc,ANAtexLoc,ANAbuff,ANAbl,texIdx,bbmin,bbmax){};function initAnaTextures(textures){};';

module.exports = {fullScene, EMPTY_PARTS, CAMERA, APEX, DOT_ELEMENTS, ANA_RAMP, rampPixel, g};
