/* The page's vector class KAMVector, written at the start of its main script element. */
function KAMVector(x, y, z) { this.x = x; this.y = y; this.z = z; }
KAMVector.prototype.set = function (v) { this.x = v.x; this.y = v.y; this.z = v.z; return this; };
KAMVector.prototype.setXYZ = function (x, y, z) { this.x = x; this.y = y; this.z = z; return this; };
KAMVector.prototype.cross = function (v) { return new KAMVector(this.y * v.z - this.z * v.y, this.z * v.x - this.x * v.z, this.x * v.y - this.y * v.x); };
KAMVector.prototype.length = function () { return Math.sqrt(this.x * this.x + this.y * this.y + this.z * this.z); };
KAMVector.prototype.norm = function () {
  var l = this.length();
  if (l === 0) { this.x = 0; this.y = 0; this.z = 1; } else if (l !== 1) { this.x /= l; this.y /= l; this.z /= l; }
  return this;
};
KAMVector.prototype.dot = function (v) { return this.x * v.x + this.y * v.y + this.z * v.z; };
KAMVector.prototype.mul = function (m) { this.x *= m; this.y *= m; this.z *= m; return this; };
KAMVector.prototype.add = function (v) { this.x += v.x; this.y += v.y; this.z += v.z; return this; };
KAMVector.prototype.sub = function (v) { this.x -= v.x; this.y -= v.y; this.z -= v.z; return this; };
KAMVector.prototype.rot = function (an, ax) {
  var a = an / 180 * Math.PI; var c = Math.cos(a); var s = Math.sin(a); var t = 1 - c;
  var x = this.x; var y = this.y; var z = this.z; var u = ax.x; var v = ax.y; var w = ax.z;
  this.x = (t * u * u + c) * x + (t * u * v - s * w) * y + (t * u * w + s * v) * z;
  this.y = (t * u * v + s * w) * x + (t * v * v + c) * y + (t * v * w - s * u) * z;
  this.z = (t * u * w - s * v) * x + (t * v * w + s * u) * y + (t * w * w + c) * z;
  return this;
};
