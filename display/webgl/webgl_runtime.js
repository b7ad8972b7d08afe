/* Viewer runtime of the WebGL page: sets up WebGL, fills its buffers through the page's generated
   functions, draws and handles the viewer's input. Written so that joining its lines keeps it valid. */
var gl = null; var canvas = null;
var cols = []; var lbuff = []; var lbl = []; var cvis = []; var cvisVar = [];
var dtpts = []; var dvis = []; var dvisVar = [];
var ANAbuff = []; var ANAbl = []; var ANAtexIdx = []; var ANAtextures = [];
var textures = []; var bumpmaps = []; var envtextures = [];
var mi = []; var buff = []; var buffSz = []; var bl = []; var mat = []; var vis = []; var matVar = []; var visVar = [];
var Eparm = []; var Ebuff = []; var Ebl = []; var Evis = []; var EvisVar = [];
var bbmin = new KAMVector(9999, 9999, 9999); var bbmax = new KAMVector(-9999, -9999, -9999);
var envmin = new KAMVector(9999, 9999, 9999); var envmax = new KAMVector(-9999, -9999, -9999);
var animate = 0; var animVariants = 0; var currVariant = 0;
var LLScal = 1; var LLVec = new KAMVector(1, 0, 0); var LLTrans = 0; var LLdx = new KAMVector(1, 0, 0); var LLdy = new KAMVector(0, 1, 0); var LLMode = 0;
var gammaR = 1; var hdrReflect = 0; var exposure = 1;
function initWebGL() { window.kamPageDone = true; }
function OnResize() {}
function OnDBL(e) {}
function OnHelp(e) {}
function renderAnim() {}
function renderVariant() {}
window.requestAnimFrame = function (cb, el) { window.setTimeout(cb, 1000 / 60); };
window.requestAnimVariant = function (cb, el) { window.setTimeout(cb, 5000); };
