#!/usr/bin/env node
// Builds the page, one self-contained HTML file, from its plain sources:
//
//   node build_page.js WEB_FOLDER MODULE_JS OUTPUT_HTML
//
// index.html names the stylesheet and the scripts as separate files; here
// each is put inside the page, the worker after the module's script, and
// the page's Content-Security-Policy gets the hashes of the inline script
// and style, so that nothing else may run or style the page.
'use strict';

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

// The page is meant to be mailed and carried about: it stays small.
const LARGEST_PAGE = 1024 * 1024;

function fail(message) {
  process.stderr.write('build_page: ' + message + '\n');
  process.exit(1);
}

function hash(text) {
  return "'sha256-" + crypto.createHash('sha256').update(text, 'utf8').digest('base64') + "'";
}

// Text inside a script or style element ends at the first "</script" or
// "</style", and "<!--" can change how the rest is read: such text cannot be
// inlined as it is.
function checkInline(text, name) {
  if (/<\/script|<\/style|<!--|<script/i.test(text)) fail(name + ' holds text that cannot stand inside the page');
  return text;
}

function main() {
  const [folder, modulePath, output] = process.argv.slice(2);
  if (!output) fail('usage: build_page.js WEB_FOLDER MODULE_JS OUTPUT_HTML');
  const read = (name) => fs.readFileSync(path.join(folder, name), 'utf8');
  let page = read('index.html');
  const scriptHashes = [];
  const styleHashes = [];

  page = page.replace(/<link rel="stylesheet" href="([^"]+)">/g, (whole, name) => {
    const style = '\n' + checkInline(read(name), name);
    styleHashes.push(hash(style));
    return '<style>' + style + '</style>';
  });
  page = page.replace(
    /<script id="([^"]+)" type="text\/x-worker" src="([^"]+)"><\/script>/,
    (whole, id, name) => {
      const module = checkInline(fs.readFileSync(modulePath, 'utf8'), modulePath);
      const worker = checkInline(read(name), name);
      return '<script id="' + id + '" type="text/x-worker">\n' + module + '\n' + worker + '</script>';
    }
  );
  page = page.replace(/<script src="([^"]+)"><\/script>/g, (whole, name) => {
    const script = '\n' + checkInline(read(name), name);
    scriptHashes.push(hash(script));
    return '<script>' + script + '</script>';
  });
  if (/<(script|link)[^>]* (src|href)=/.test(page)) fail('index.html names a file that was not put inside');
  if (!page.includes('{{script-hashes}}') || !page.includes('{{style-hashes}}'))
    fail("index.html's Content-Security-Policy lacks the places for the hashes");
  page = page.replace('{{script-hashes}}', scriptHashes.join(' '));
  page = page.replace('{{style-hashes}}', styleHashes.join(' '));

  const size = Buffer.byteLength(page, 'utf8');
  if (size > LARGEST_PAGE) fail('the page takes ' + size + ' bytes, more than ' + LARGEST_PAGE);
  fs.writeFileSync(output + '.part', page);
  fs.renameSync(output + '.part', output);
}

main();
