import { describe, expect, it } from 'vitest';
import { buildIndex, hashKey, slotOf } from './generate.mjs';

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
