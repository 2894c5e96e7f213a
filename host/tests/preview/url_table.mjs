// Builds the table of URL cases that link_preview_test checks the host's URL rules against: each
// input (and base, for references) with what Node's URL answers, or null where it throws.
//
//   node url_table.mjs > url_cases.json          regenerate
//   node url_table.mjs --check url_cases.json    exit 1 when the committed table is stale
import { readFileSync } from 'node:fs';

const absolute = [
  'http://example.com',
  'https://example.com/a/b?c=d#e',
  'HTTP://EXAMPLE.COM/Path',
  '  http://example.com/trimmed  ',
  'http://exa\tmp\nle.com/x',
  'http://example.com:80/',
  'https://example.com:443/x',
  'http://example.com:8080/x',
  'http://example.com:/x',
  'http://example.com:99999/',
  'http://example.com:8a/',
  'http://user:pass@example.com:81/p',
  'http://u ser:p@ss@example.com/',
  'http://example.com/a/../b/./c',
  'http://example.com/a/b/..',
  'http://example.com/a/%2e%2E/b',
  'http://example.com/p q"<>`{}|^',
  'http://example.com/?q=a b\'"<>`',
  'http://example.com/#f g"<>`',
  'http://example.com/é?é#é',
  'http:\\\\example.com\\a\\b',
  'http:example.com/x',
  'http:///example.com/x',
  'http://bücher.de/',
  'http://BÜCHER.de/',
  'http://xn--bcher-kva.de/',
  'http://exa%4Dple.com/',
  'http://0x7f.1/',
  'http://2130706433/',
  'http://192.168.0.1./',
  'http://1.2.3.256/',
  'http://[0:0::1]:8080/',
  'http://[::FFFF:7f00:1]/',
  'http://[fe80::1/',
  'http://[fe80::]/',
  'http://[1:0:0:2:0:0:0:3]/',
  'http://[1:0:2:0:3:0:4:0]/',
  'http://[::]/',
  'http://[::1.2.3.4]/',
  'http://exa mple.com/',
  'http://',
  'http://127.0.0.1:3000/path',
  'https://www.example.com',
  'ftp://example.com:21/x',
  'ws://example.com:80/',
  'file:///etc/passwd',
  'file://localhost/etc/hosts',
  'file://Server/share',
  'mailto:someone@example.com',
  'mailto:a b',
  'data:text/html,<b>x</b>',
  'javascript:alert(1)',
  'foo://Host/a/../b',
  'foo://h',
  'foo:/a/./b',
  'example.com',
  'example.com/path',
  'www.example.com:8080/x',
  '127.0.0.1:8080/x',
  'https://example.com/a b',
  'https://example.com\u3000',
  'has spaces here',
  '',
];

const base1 = 'https://www.example.com:8443/dir/page.html?x=1#top';
const references = [
  ['/favicon.ico', base1],
  ['favicon.ico', base1],
  ['./img/icon.png', base1],
  ['../icon.png', base1],
  ['../../../icon.png', base1],
  ['//cdn.example.net/i.png', base1],
  ['\\\\cdn.example.net\\i.png', base1],
  ['?v=2', base1],
  ['#frag', base1],
  ['', base1],
  ['https://other.example/x.ico', base1],
  ['https:icon.png', base1],
  ['http:icon.png', base1],
  ['data:image/png;base64,AAAA', base1],
  ['javascript:void(0)', base1],
  ['icon name.png', base1],
  ['/a/b/../c.ico?x=a&amp;b', base1],
  ['favicon.ico', 'http://example.com'],
  ['favicon.ico', 'http://example.com/dir/'],
  ['x', 'mailto:a@b'],
  ['#x', 'mailto:a@b'],
  ['y', 'foo://h/a/b'],
];

function parse(input, base) {
  try {
    const u = base === undefined ? new URL(input) : new URL(input, base);
    return { href: u.href, host: u.hostname, scheme: u.protocol.replace(/:$/, '') };
  } catch {
    return null;
  }
}

function table() {
  return [
    ...absolute.map((input) => ({ input, expected: parse(input) })),
    ...references.map(([input, base]) => ({ input, base, expected: parse(input, base) })),
  ];
}

const text = JSON.stringify(table(), null, 1) + '\n';
if (process.argv[2] === '--check') {
  const committed = readFileSync(process.argv[3], 'utf8');
  if (committed !== text) {
    console.error('url table is stale: regenerate with node url_table.mjs > url_cases.json');
    process.exit(1);
  }
  console.log('url table matches node');
} else {
  process.stdout.write(text);
}
