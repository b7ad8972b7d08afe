/* The page's matrix class KAMMat; asArray lists m00, m01, ... m33, the order of a WebGL matrix uniform. */
var KAM_MAT_KEYS = ['m00', 'm01', 'm02', 'm03', 'm10', 'm11', 'm12', 'm13', 'm20', 'm21', 'm22', 'm23', 'm30', 'm31', 'm32', 'm33'];
function KAMMat() { this.identity(); }
KAMMat.prototype.identity = function () { var i; for (i = 0; i < 16; i++) { this[KAM_MAT_KEYS[i]] = i % 5 === 0 ? 1 : 0; } return this; };
KAMMat.prototype.asArray = function () { var r = []; var i; for (i = 0; i < 16; i++) { r.push(this[KAM_MAT_KEYS[i]]); } return r; };
KAMMat.prototype.createLookAt = function (eye, target, up) {
  var f = new KAMVector(target.x - eye.x, target.y - eye.y, target.z - eye.z).norm();
  var u = new KAMVector(up.x, up.y, up.z).norm(); var s = f.cross(u).norm(); var u1 = s.cross(f).norm();
  this.identity();
  this.m00 = s.x; this.m10 = s.y; this.m20 = s.z; this.m01 = u1.x; this.m11 = u1.y; this.m21 = u1.z;
  this.m02 = -f.x; this.m12 = -f.y; this.m22 = -f.z;
  this.m30 = -s.dot(eye); this.m31 = -u1.dot(eye); this.m32 = f.dot(eye);
  return this;
};
KAMMat.prototype.createPerspective = function (fov, a, zN, zF) {
  var r = fov / 360 * Math.PI; var d = zF - zN; var s = Math.sin(r); var cot;
  this.identity();
  if (d === 0 || s === 0 || a === 0) { return this; }
  cot = Math.cos(r) / s;
  this.m00 = cot / a; this.m11 = cot; this.m22 = -(zF + zN) / d; this.m23 = -1; this.m32 = -2 * zF * zN / d; this.m33 = 0;
  return this;
};
KAMMat.prototype.createOrtho = function (left, right, bot, top, zN, zF) {
  this.identity();
  this.m00 = 2 / (right - left); this.m11 = 2 / (top - bot); this.m22 = -2 / (zF - zN);
  this.m30 = -(right + left) / (right - left); this.m31 = -(top + bot) / (top - bot); this.m32 = -(zF + zN) / (zF - zN);
  return this;
};
KAMMat.prototype.invert = function () {
  var m = this.asArray(); var inv = []; var i; var det;
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (det === 0) { return this; }
  for (i = 0; i < 16; i++) { this[KAM_MAT_KEYS[i]] = inv[i] / det; }
  return this;
};
