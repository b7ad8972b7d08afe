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
// The serving process also runs page checks for the entries (page_job.js sends it a check's script
// and arguments over the socket STATE.sock): a check then pays neither node's start nor loading
// playwright-core, two CPU-seconds each, and uses the browser through the connection already made.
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
        process.removeListener('exit', release);
        try {
          if (Number(fs.readFileSync(lock, 'utf8')) === process.pid) fs.rmSync(lock, {force: true});
        } catch (e) { /* already gone */ }
      };
      process.on('exit', release);
      return {endpoint: s.endpoints[k], index: k, renderer: s.renderer, release};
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
  const connected = new Array(count);
  await Promise.all(Array.from({length: count}, async (unused, k) => {
    const server = await chromium().launchServer({executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS});
    servers[k] = server;
    const browser = await chromium().connect(server.wsEndpoint());
    connected[k] = browser;
    renderer = await probeWebGL(browser);
  }));
  const socket = await serveChecks(state, connected);
  const temporary = state + '.part';
  fs.writeFileSync(temporary, JSON.stringify({pid: process.pid, renderer, endpoints: servers.map((s) => s.wsEndpoint()), socket}));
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

// Runs the checks page_job.js sends to STATE.sock, each as its own job: a line of JSON {script, argv}
// in, lines of JSON {out} / {err} and last {exit} back. A job's console and browser are its own
// (check_page.js's `jobs`): it borrows one of the run's browsers as a check of its own process
// would, through its lock, using the connection made here. Resolves to the socket's path, or null
// when it cannot listen (the entries then run their checks themselves).
async function serveChecks(state, connected) {
  const net = require('net');
  const util = require('util');
  const {jobs, launchOwn} = require('./check_page');
  const socket = state + '.sock';
  fs.rmSync(socket, {force: true});
  // A job's console lines go to its entry; anything else (the server's own) to the log.
  for (const [name, stream] of [['log', 'out'], ['error', 'err'], ['warn', 'err']]) {
    const own = console[name].bind(console);
    console[name] = (...a) => {
      const job = jobs.getStore();
      if (job) job.send({[stream]: util.format(...a) + '\n'});
      else own(...a);
    };
  }
  // A promise a job left behind must not end the server and every other job with it.
  process.on('unhandledRejection', (e) => console.error('page checks: unhandled rejection: ' + (e && e.stack ? e.stack : e)));
  // One of the run's browsers, free, as a check's own launch() would borrow it; waits a little
  // for one to be free, then starts one of its own as such a check does.
  const launch = async () => {
    for (const until = Date.now() + 2000; Date.now() < until; await new Promise((r) => setTimeout(r, 50))) {
      const shared = borrow(state);
      if (!shared) continue;
      const browser = connected[shared.index];
      if (!browser || !browser.isConnected()) {
        shared.release();
        break;
      }
      return {browser: lend(browser, shared.index, shared.release), renderer: shared.renderer};
    }
    console.log('     (no browser of the run free: this check starts its own)');
    return launchOwn();
  };
  // A context of each browser, kept from check to check, with a tab left on a blank page of its own:
  // its renderer process then stays, and a check's first page in it costs a tab and a load in a warm
  // process (measured: 1.2 CPU-s in place of 2.7 with the context made and its process started
  // afresh). Every context a check makes is lent from it: a viewport asked for is the size of the
  // context's pages (set on each before it loads anything). Only one check uses a browser at a time;
  // a check's pages are its own and close with its context.
  const keep = path.join(fs.mkdtempSync(path.join(require('os').tmpdir(), 'kam-page-checks-')), 'keep.html');
  fs.writeFileSync(keep, '<!doctype html><title>kept</title>');
  process.on('exit', () => fs.rmSync(path.dirname(keep), {recursive: true, force: true}));
  const kept = connected.map(() => new Map());
  const CONTEXT_STATE = ['addInitScript', 'route', 'routeFromHAR', 'exposeBinding', 'exposeFunction', 'addCookies', 'grantPermissions',
    'setExtraHTTPHeaders', 'setGeolocation', 'setHTTPCredentials', 'setOffline', 'setDefaultTimeout', 'setDefaultNavigationTimeout'];
  const keptOf = (index, options) => {
    const key = JSON.stringify(Object.assign({}, options, {viewport: undefined}));
    if (!kept[index].has(key)) kept[index].set(key, []);
    return kept[index].get(key);
  };
  const keepContext = (browser, index, options) => {
    const slot = {context: (async () => {
      const context = await browser.newContext(Object.assign({}, options, {viewport: {width: 1024, height: 768}}));
      const page = await context.newPage();
      await page.goto(require('url').pathToFileURL(keep).href);
      return context;
    })()};
    slot.context.catch(() => {});
    keptOf(index, options).push(slot);
    return slot;
  };
  // The context made in each browser while the first checks are still on their way; the checks'
  // scripts loaded meanwhile too. The first checks of a run would otherwise pay for them.
  for (const [index, browser] of connected.entries()) keepContext(browser, index, {});
  setTimeout(() => {
    for (const script of ['runtime_test.js', 'scene_pages.js', 'webgl_export_pages.js', 'fixtures_test.js']) {
      try {
        require(path.join(__dirname, script));
      } catch (e) { /* told by the check that needs it */ }
    }
  }, 100);
  const lend = (browser, index, release) => {
    const lentContexts = [];
    let lentBrowser = null;
    const newContext = async (options = {}) => {
      const same = keptOf(index, options);
      const slot = same[0] || keepContext(browser, index, options);
      let context;
      try {
        context = await slot.context;
      } catch (e) {
        same.splice(same.indexOf(slot), 1);
        throw e;
      }
      const pages = [];
      let shut = false;
      const lentContext = new Proxy(context, {get: (target, name) => {
        if (name === 'newPage') return async () => {
          const page = await target.newPage();
          pages.push(page);
          await page.setViewportSize(options.viewport || {width: 1280, height: 720});
          return page;
        };
        if (name === 'close') return async () => {
          if (shut) return;
          shut = true;
          await Promise.all(pages.map((page) => page.close().catch(() => {})));
        };
        if (name === 'browser') return () => lentBrowser;
        if (name === 'pages') return () => pages.filter((page) => !page.isClosed());
        // What would stay with the context for the next check.
        if (CONTEXT_STATE.includes(name)) return () => { throw new Error('a context of the page checks\' server takes no ' + name + ': use the page\'s'); };
        return typeof target[name] === 'function' ? target[name].bind(target) : target[name];
      }});
      lentContexts.push(lentContext);
      return lentContext;
    };
    let closed = false;
    // close() ends the check's use: its pages go, the browser and its contexts stay for the next.
    const close = async () => {
      if (closed) return;
      closed = true;
      await Promise.all(lentContexts.map((c) => c.close()));
      release();
    };
    lentBrowser = new Proxy(browser, {get: (target, name) => {
      if (name === 'close') return close;
      if (name === 'newContext') return newContext;
      if (name === 'newPage') return async (options) => (await newContext(options)).newPage();
      if (name === 'contexts') return () => lentContexts.slice();
      return typeof target[name] === 'function' ? target[name].bind(target) : target[name];
    }});
    return lentBrowser;
  };
  const run = async (request, send) => {
    const script = path.resolve(__dirname, String(request.script));
    if (path.dirname(script) !== __dirname || !Array.isArray(request.argv)) throw new Error('not a page check: ' + request.script);
    const {main} = require(script);
    if (typeof main !== 'function') throw new Error(request.script + ' exports no main');
    return jobs.run({send, launch}, () => main(request.argv.map(String)));
  };
  const server = net.createServer((connection) => {
    let input = '', started = false;
    const send = (message) => { if (!connection.destroyed) connection.write(JSON.stringify(message) + '\n'); };
    connection.on('error', () => {});
    connection.on('data', (chunk) => {
      input += chunk;
      if (started || !input.includes('\n')) return;
      started = true;
      let request;
      try {
        request = JSON.parse(input.slice(0, input.indexOf('\n')));
      } catch (e) {
        send({err: 'page checks: a request that is no JSON\n'});
        send({exit: 2});
        connection.end();
        return;
      }
      run(request, send).then((code) => send({exit: Number.isInteger(code) ? code : 1}), (e) => {
        send({err: (e && e.stack ? e.stack : String(e)) + '\n'});
        send({exit: 1});
      }).finally(() => connection.end());
    });
  });
  try {
    await new Promise((resolve, reject) => {
      server.once('error', reject);
      server.listen(socket, resolve);
    });
  } catch (e) {
    console.error('page checks: no socket ' + socket + ': ' + e.message);
    return null;
  }
  return socket;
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
  fs.rmSync(state + '.sock', {force: true});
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
