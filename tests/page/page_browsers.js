// A few warm browsers for a whole test run. Starting Chromium and its first WebGL context costs
// seconds on a loaded machine, more than many page checks themselves; ctest starts these once
// (a fixture's setup entry), every page check borrows one of them by its lock file, and the cleanup
// entry stops them. Each browser serves one check at a time: the pages of one browser share its
// GPU process, so that two checks in one browser would render at half their speed each.
//
//   node page_browsers.js start STATE [COUNT]   starts COUNT browsers (default: the cores, at most 4)
//                                               in a process of their own and writes STATE
//   node page_browsers.js stop STATE            stops them and removes STATE
//
// start exits 0 even when no browser starts (it then writes no STATE): each check then starts a
// browser of its own and reports the fault itself. The browsers also stop on their own when STATE
// is removed or has not been touched by a check for IDLE_MS, so that a run killed before its
// cleanup leaves nothing behind for long.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn} = require('child_process');

const IDLE_MS = 5 * 60 * 1000;
const START_MS = 60 * 1000;

const lockFile = (state, k) => state + '.lock' + k;

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (e) {
    return e.code === 'EPERM';
  }
}

// Borrows a free browser of the run: {endpoint, renderer, release} or null when there is no STATE
// or every browser is taken. A lock left by a check that died is taken over.
function borrow(state) {
  let s;
  try {
    s = JSON.parse(fs.readFileSync(state, 'utf8'));
  } catch (e) {
    return null;
  }
  if (!s || !Array.isArray(s.endpoints) || !alive(s.pid)) return null;
  const now = new Date();
  try {
    fs.utimesSync(state, now, now);
  } catch (e) {
    return null;
  }
  // Start at a place of this process's own, so that checks starting together try different locks.
  const n = s.endpoints.length;
  for (let i = 0; i < n; ++i) {
    const k = (process.pid + i) % n, lock = lockFile(state, k);
    for (let attempt = 0; attempt < 2; ++attempt) {
      try {
        fs.writeFileSync(lock, String(process.pid), {flag: 'wx'});
      } catch (e) {
        if (e.code !== 'EEXIST') break;
        const owner = Number(fs.readFileSync(lock, 'utf8'));
        if (owner > 0 && alive(owner)) break;
        fs.rmSync(lock, {force: true});
        continue;
      }
      let released = false;
      const release = () => {
        if (released) return;
        released = true;
        try {
          if (Number(fs.readFileSync(lock, 'utf8')) === process.pid) fs.rmSync(lock, {force: true});
        } catch (e) { /* already gone */ }
      };
      process.on('exit', release);
      return {endpoint: s.endpoints[k], renderer: s.renderer, release};
    }
  }
  return null;
}

// The serving process: starts the browsers, checks each can make a WebGL context, writes STATE.
async function serve(state, count) {
  const {chromium, CHROMIUM, CHROMIUM_ARGS, probeWebGL} = require('./check_page');
  const servers = [];
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    fs.rmSync(state, {force: true});
    await Promise.all(servers.map((s) => s.close().catch(() => {})));
    process.exit(0);
  };
  process.on('SIGTERM', stop);
  process.on('SIGINT', stop);
  let renderer = null;
  await Promise.all(Array.from({length: count}, async () => {
    const server = await chromium().launchServer({executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS});
    servers.push(server);
    const browser = await chromium().connect(server.wsEndpoint());
    try {
      renderer = await probeWebGL(browser);
    } finally {
      await browser.close();
    }
  }));
  const temporary = state + '.part';
  fs.writeFileSync(temporary, JSON.stringify({pid: process.pid, renderer, endpoints: servers.map((s) => s.wsEndpoint())}));
  fs.renameSync(temporary, state);
  setInterval(() => {
    let idle;
    try {
      idle = Date.now() - fs.statSync(state).mtimeMs;
    } catch (e) {
      idle = Infinity;
    }
    if (idle > IDLE_MS) stop();
  }, 2000);
}

async function start(state, count) {
  await stopRunning(state, true);
  const log = fs.openSync(state + '.log', 'w');
  const child = spawn(process.execPath, [__filename, 'serve', state, String(count)], {detached: true, stdio: ['ignore', log, log]});
  child.unref();
  const until = Date.now() + START_MS;
  while (Date.now() < until && !fs.existsSync(state) && alive(child.pid)) await new Promise((r) => setTimeout(r, 50));
  if (fs.existsSync(state)) {
    console.log(count + ' browser(s) ready for the page checks');
  } else {
    console.log('no shared browsers (each page check starts its own): ' + fs.readFileSync(state + '.log', 'utf8').split('\n')[0]);
    if (alive(child.pid)) process.kill(child.pid, 'SIGTERM');
  }
  return 0;
}

// Stops the serving process; waits for it to end only when asked (a run's cleanup need not).
async function stopRunning(state, wait) {
  let pid = 0;
  try {
    pid = JSON.parse(fs.readFileSync(state, 'utf8')).pid;
  } catch (e) { /* none running */ }
  if (pid > 0 && alive(pid)) {
    process.kill(pid, 'SIGTERM');
    const until = Date.now() + 10000;
    while (wait && Date.now() < until && alive(pid)) await new Promise((r) => setTimeout(r, 50));
  }
  fs.rmSync(state, {force: true});
  const folder = path.dirname(state), base = path.basename(state) + '.lock';
  if (fs.existsSync(folder)) for (const f of fs.readdirSync(folder)) if (f.startsWith(base)) fs.rmSync(path.join(folder, f), {force: true});
  return 0;
}

async function main() {
  const [what, state, count] = process.argv.slice(2);
  const cores = typeof os.availableParallelism === 'function' ? os.availableParallelism() : os.cpus().length;
  if (what === 'start' && state) return start(path.resolve(state), count ? Math.max(1, Number(count)) : Math.max(1, Math.min(4, cores)));
  if (what === 'serve' && state && count) return serve(state, Number(count)).then(() => null);
  if (what === 'stop' && state) return stopRunning(path.resolve(state), false);
  console.error('usage: node page_browsers.js start|stop STATE [COUNT]');
  return 2;
}

module.exports = {borrow};

if (require.main === module) {
  main().then((code) => { if (code !== null) process.exit(code); }, (e) => { console.error('page browsers: ' + e.message); process.exit(1); });
}
