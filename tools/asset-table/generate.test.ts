import { describe, expect, it } from 'vitest';
import { createHash } from 'node:crypto';
import { buildIndex, hashKey, inlineScriptHashes, slotOf } from './generate.mjs';

function lookup(index: ReturnType<typeof buildIndex>, keys: string[], key: string): string | undefined {
  const h = hashKey(Buffer.from(key, 'utf8'), index.seed);
  const [d0, d1] = index.pairs[h.g % index.pairs.length];
  const candidate = keys[index.order[slotOf(h, d0, d1, keys.length)]];
  return candidate === key ? candidate : undefined;
}

describe('asset table index', () => {
  it.each([1, 2, 170, 1000])('gives each of %i keys its own slot', (count) => {
    const keys = Array.from({ length: count }, (_, i) => `/assets/chunk-${i.toString(36)}.js`);
    const index = buildIndex(keys);
    expect(new Set(index.order).size).toBe(count);
    expect(index.pairs.length).toBe(Math.ceil(count / 5));
    for (const key of keys) expect(lookup(index, keys, key)).toBe(key);
  });

  it('finds nothing for paths that are not stored, other case included', () => {
    const keys = ['/index.html', '/assets/app-mPz8VrTj.js', '/emoji_default/72-72/028.png'];
    const index = buildIndex(keys);
    for (const absent of ['/Index.html', '/index.htm', '', '/', '/assets/app-mpz8vrtj.js']) {
      expect(lookup(index, keys, absent)).toBeUndefined();
    }
  });
});

describe('inline script hashes', () => {
  const hash = (text: string) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

  it('hashes the text of each inline script and skips scripts loaded from a file', () => {
    const html = `<!doctype html><head>
<script type="module" crossorigin src="/assets/app.js"></script>
<script>window.a = 1</script><SCRIPT type="text/javascript">
  window.b = "二"
</SCRIPT></head>`;
    expect(inlineScriptHashes(html)).toEqual([hash('window.a = 1'), hash('\n  window.b = "二"\n')]);
  });

  it('hashes the text as the page parser sees it: CR LF and CR read as LF', () => {
    expect(inlineScriptHashes('<script>a()\r\nb()\rc()</script>')).toEqual([hash('a()\nb()\nc()')]);
  });

  it('finds none in a page without inline scripts', () => {
    expect(inlineScriptHashes('<html><body><div id="app"></div></body></html>')).toEqual([]);
  });
});
