// Runs a page check of this folder as a ctest entry: sends it to the page checks' server of the run
// (page_browsers.js, named by KAM_PAGE_BROWSERS), which runs it with node, playwright-core and a
// browser already loaded, and passes on its output and exit code; without a server (none started,
// or it cannot be reached) runs the check in this process, as `node SCRIPT ARGS...` would.
//
//   node page_job.js SCRIPT ARGS...
//
// Loads nothing but Node's own small modules before it knows which way it goes: node's start is
// most of what an entry costs on a server.
'use strict';

const fs = require('fs');
const net = require('net');
const path = require('path');

function serverSocket() {
  const state = process.env.KAM_PAGE_BROWSERS;
  if (!state) return null;
  try {
    const s = JSON.parse(fs.readFileSync(state, 'utf8'));
    return s && typeof s.socket === 'string' ? s.socket : null;
  } catch (e) {
    return null;
  }
}

// Resolves to the exit code the server reports, or null when no job could be handed to it.
function viaServer(socket, script, argv) {
  return new Promise((resolve) => {
    let sent = false, code = null, input = '';
    const connection = net.createConnection(socket);
    connection.on('connect', () => {
      sent = true;
      connection.write(JSON.stringify({script, argv}) + '\n');
    });
    connection.on('data', (chunk) => {
      input += chunk;
      for (let end = input.indexOf('\n'); end >= 0; end = input.indexOf('\n')) {
        const m = JSON.parse(input.slice(0, end));
        input = input.slice(end + 1);
        if (typeof m.out === 'string') process.stdout.write(m.out);
        if (typeof m.err === 'string') process.stderr.write(m.err);
        if (Number.isInteger(m.exit)) code = m.exit;
      }
    });
    connection.on('error', (e) => {
      if (sent) process.stderr.write('page job: the server went away: ' + e.message + '\n');
    });
    connection.on('close', () => {
      if (!sent) resolve(null);
      else if (code === null) {
        process.stderr.write('page job: the server ended the check without its result\n');
        resolve(1);
      } else resolve(code);
    });
  });
}

async function main() {
  const [script, ...argv] = process.argv.slice(2);
  if (!script) {
    console.error('usage: node page_job.js SCRIPT ARGS...');
    return 2;
  }
  const file = path.resolve(__dirname, script);
  const socket = serverSocket();
  const code = socket ? await viaServer(socket, path.basename(file), argv) : null;
  if (code !== null) return code;
  return require(file).main(argv);
}

main().then((code) => {
  process.exitCode = code;
  // Output to a pipe is written out before exit.
  process.stdout.write('', () => process.exit(code));
}, (e) => {
  console.error(e && e.stack ? e.stack : String(e));
  process.exit(1);
});
