#!/usr/bin/env node
// Turns the web interface's production build into a C++ source file: every file Brotli-compressed
// (quality 9) as an octal-escaped string literal, a perfect-hash index over the paths, and the
// SHA-256 hashes of the script files and of the pages' inline scripts in content-security-policy
// source form.
//
//   node tools/asset-table/generate.mjs --dist <dir> --out <file.cpp> --symbol <name>
//
// The index follows the scheme "hash, bucket, displace": a 64-bit hash of the path (FNV-1a with a
// seed, then a splitmix64 finaliser) is cut into a bucket number g and two values f1, f2; bucket g
// holds a displacement pair (d0, d1) and the path's slot is (f1 * d0 + f2 + d1) mod n, all in
// wrapping 32-bit arithmetic. host/config/assets.cpp computes exactly the same.

import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, realpathSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import zlib from 'node:zlib';

const MASK64 = (1n << 64n) - 1n;
const FNV_OFFSET = 0xcbf29ce484222325n;
const FNV_PRIME = 0x100000001b3n;
const BUCKET_SIZE = 5;

export function hashKey(bytes, seed) {
  let h = (FNV_OFFSET ^ seed) & MASK64;
  for (const b of bytes) {
    h ^= BigInt(b);
    h = (h * FNV_PRIME) & MASK64;
  }
  // splitmix64 finaliser: spreads the bits so the three parts below are independent enough.
  h = (h + 0x9e3779b97f4a7c15n) & MASK64;
  h = ((h ^ (h >> 30n)) * 0xbf58476d1ce4e5b9n) & MASK64;
  h = ((h ^ (h >> 27n)) * 0x94d049bb133111ebn) & MASK64;
  h ^= h >> 31n;
  return {
    g: Number(h >> 42n),
    f1: Number((h >> 21n) & 0x1fffffn),
    f2: Number(h & 0x1fffffn),
  };
}

export function slotOf(hashes, d0, d1, n) {
  return ((Math.imul(hashes.f1, d0) + hashes.f2 + d1) >>> 0) % n;
}

// Finds a seed and one displacement pair per bucket that send every key to its own slot.
export function buildIndex(keys) {
  const n = keys.length;
  if (n === 0) return { seed: 0n, pairs: [[0, 0]], order: [] };
  const bucketCount = Math.ceil(n / BUCKET_SIZE);
  const encoded = keys.map((k) => Buffer.from(k, 'utf8'));
  for (let attempt = 0n; attempt < 1000n; attempt++) {
    const seed = (0x5eed0000n + attempt * 0x9e3779b1n) & MASK64;
    const hashes = encoded.map((b) => hashKey(b, seed));
    const buckets = Array.from({ length: bucketCount }, (_, i) => ({ index: i, keys: [] }));
    hashes.forEach((h, i) => buckets[h.g % bucketCount].keys.push(i));
    buckets.sort((a, b) => b.keys.length - a.keys.length);
    const slots = new Array(n).fill(-1);
    const pairs = Array.from({ length: bucketCount }, () => [0, 0]);
    let ok = true;
    for (const bucket of buckets) {
      if (bucket.keys.length === 0) continue;
      let placed = false;
      search: for (let d0 = 0; d0 < n; d0++) {
        for (let d1 = 0; d1 < n; d1++) {
          const taken = [];
          let fits = true;
          for (const k of bucket.keys) {
            const s = slotOf(hashes[k], d0, d1, n);
            if (slots[s] !== -1 || taken.includes(s)) {
              fits = false;
              break;
            }
            taken.push(s);
          }
          if (fits) {
            bucket.keys.forEach((k, i) => (slots[taken[i]] = k));
            pairs[bucket.index] = [d0, d1];
            placed = true;
            break search;
          }
        }
      }
      if (!placed) {
        ok = false;
        break;
      }
    }
    if (ok) return { seed, pairs, order: slots };
  }
  throw new Error('asset-table: no perfect hash found');
}

function listFiles(root) {
  const out = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir).sort()) {
      const full = path.join(dir, name);
      const st = statSync(full);
      if (st.isDirectory()) walk(full);
      else if (st.isFile()) out.push(full);
    }
  };
  if (existsSync(root)) walk(root);
  return out;
}

// Every byte as a three-digit octal escape except plain printable characters, which stay readable
// and keep the source small; a fixed width means a following digit never extends an escape.
const ESCAPES = Array.from({ length: 256 }, (_, b) => {
  const printable = b >= 0x20 && b < 0x7f && b !== 0x22 && b !== 0x5c && b !== 0x3f;
  return Buffer.from(printable ? String.fromCharCode(b) : '\\' + b.toString(8).padStart(3, '0'), 'latin1');
});
const LINE_WIDTH = 160;

// Written straight into one buffer: megabytes of fonts and scripts go through here.
function cString(buf) {
  const out = Buffer.allocUnsafe(buf.length * 4 + Math.ceil((buf.length * 4) / LINE_WIDTH) * 3 + 2);
  let pos = 0;
  let lineStart = 0;
  out[pos++] = 0x22;
  for (let i = 0; i < buf.length; i++) {
    const esc = ESCAPES[buf[i]];
    for (let k = 0; k < esc.length; k++) out[pos++] = esc[k];
    if (pos - lineStart >= LINE_WIDTH && i + 1 < buf.length) {
      out[pos++] = 0x22;
      out[pos++] = 0x0a;
      lineStart = pos;
      out[pos++] = 0x22;
    }
  }
  out[pos++] = 0x22;
  return out.toString('latin1', 0, pos);
}

function isScript(key) {
  return /\.(m?js)$/i.test(key);
}

function sha256Source(bytes) {
  return `'sha256-${createHash('sha256').update(bytes).digest('base64')}'`;
}

// The inline scripts of a page (script elements without a src), each as the policy's hash source of
// its exact text: a page's content security policy lets these run and no other inline script.
export function inlineScriptHashes(html) {
  const hashes = [];
  for (const match of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi)) {
    if (/\bsrc\s*=/i.test(match[1])) continue;
    // The parser hands the script its text with line breaks normalised to LF; that text is hashed.
    hashes.push(sha256Source(Buffer.from(match[2].replace(/\r\n?/g, '\n'), 'utf8')));
  }
  return hashes;
}

// The window is sized to the file: at quality 9 a window above 64 KiB switches the encoder to a
// hasher whose set-up alone costs ~0.3 s, which small files would pay for nothing.
function brotliOptions(size) {
  const lgwin = Math.max(10, Math.min(24, Math.ceil(Math.log2(size + 1))));
  return {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 9,
      [zlib.constants.BROTLI_PARAM_LGWIN]: lgwin,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: size,
    },
  };
}

const brotliCompress = promisify(zlib.brotliCompress);

export async function generate({ dist, symbol }) {
  const files = listFiles(dist);
  // Compressed on libuv's thread pool, several files at once.
  const entries = await Promise.all(
    files.map(async (file) => {
      const key = '/' + path.relative(dist, file).split(path.sep).join('/');
      const raw = readFileSync(file);
      const compressed = await brotliCompress(raw, brotliOptions(raw.length));
      const hash = isScript(key) ? sha256Source(raw) : null;
      const inline = /\.html?$/i.test(key) ? inlineScriptHashes(raw.toString('utf8')) : [];
      return { key, raw, compressed, hash, inline };
    }),
  );
  entries.sort((a, b) => (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));
  const index = buildIndex(entries.map((e) => e.key));
  const ordered = index.order.map((i) => entries[i]);

  const parts = [];
  parts.push('// Generated from the web interface build by tools/asset-table/generate.mjs; do not edit.');
  parts.push('#include "config/asset_table_data.hpp"\n');
  parts.push('namespace orvane::config::generated {\nnamespace {\n');
  ordered.forEach((e, i) => {
    parts.push(`// ${JSON.stringify(e.key)}\nconst char k_data_${i}[] =\n${cString(e.compressed)};\n`);
  });
  const entryRows = ordered.map(
    (e, i) => `    {${cString(Buffer.from(e.key, 'utf8'))}, ${Buffer.byteLength(e.key)}, k_data_${i}, ${e.compressed.length}, ${e.raw.length}},`,
  );
  parts.push(`const AssetEntryData k_entries[] = {\n${entryRows.join('\n') || '    {"", 0, nullptr, 0, 0},'}\n};\n`);
  parts.push(`const AssetIndexPair k_pairs[] = {\n${index.pairs.map(([a, b]) => `    {${a}U, ${b}U},`).join('\n')}\n};\n`);
  const hashes = entries.filter((e) => e.hash).map((e) => e.hash);
  parts.push(`const char* const k_script_hashes[] = {\n${hashes.map((h) => `    "${h}",`).join('\n') || '    nullptr,'}\n};\n`);
  const inline = [...new Set(entries.flatMap((e) => e.inline))];
  parts.push(`const char* const k_inline_script_hashes[] = {\n${inline.map((h) => `    "${h}",`).join('\n') || '    nullptr,'}\n};\n`);
  parts.push('}  // namespace\n');
  parts.push(`extern const AssetTableData ${symbol};
const AssetTableData ${symbol} = {
    k_entries, ${ordered.length}U, k_pairs, ${index.pairs.length}U, 0x${index.seed.toString(16)}ULL,
    k_script_hashes, ${hashes.length}U,
    k_inline_script_hashes, ${inline.length}U,
};
`);
  parts.push('}  // namespace orvane::config::generated\n');
  return {
    source: parts.join('\n'),
    stats: {
      count: entries.length,
      stored: entries.reduce((s, e) => s + e.compressed.length, 0),
      raw: entries.reduce((s, e) => s + e.raw.length, 0),
      scripts: hashes.length,
      inlineScripts: inline.length,
    },
  };
}

async function main(argv) {
  const args = {};
  for (let i = 0; i < argv.length; i += 2) args[argv[i].replace(/^--/, '')] = argv[i + 1];
  if (!args.dist || !args.out) {
    console.error('usage: generate.mjs --dist <dir> --out <file.cpp> [--symbol <name>]');
    process.exit(2);
  }
  const symbol = args.symbol ?? 'embedded_asset_table';
  if (!/^[A-Za-z_][A-Za-z0-9_]*$/.test(symbol)) throw new Error(`asset-table: bad symbol ${symbol}`);
  if (!existsSync(path.join(args.dist, 'index.html'))) {
    console.warn(`asset-table: ${args.dist} holds no index.html; run the web build first`);
  }
  const { source, stats } = await generate({ dist: args.dist, symbol });
  mkdirSync(path.dirname(args.out), { recursive: true });
  // Always written, so the output is newer than every input and the build does not run this again.
  writeFileSync(args.out, source);
  console.log(
    `asset-table: ${stats.count} files, ${stats.stored} bytes stored, ${stats.raw} bytes plain, ${stats.scripts} script hashes`,
  );
}

// Run as a program (also through a symbolic link), not when imported by a test.
if (process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2)).catch((error) => {
    console.error(error);
    process.exit(1);
  });
}
