// One client request id per intended money operation.
//
// A payment or creation must carry the same request id when it is retried after a lost answer or a
// refusal, so the server can recognise the retry and never book twice. The id changes only when the
// operation succeeds or when what is being paid for changes. Each caller decides the id's form
// (UUID, "tr" + milliseconds + hex, ...) and what its "content" is (amount, receiver, goods ...).

export interface RequestIdKeeper {
  /** The id for this content: the kept one while the content is unchanged, otherwise a fresh one. */
  idFor(content: unknown): string
  /** The operation went through: the next attempt, even with the same content, gets a new id. */
  succeeded(): void
  /** Forget everything (account change, dialog closed for good). */
  reset(): void
}

/** Stable text for a content value: object keys sorted, so key order never mints a new id. */
export function contentKey(content: unknown): string {
  return JSON.stringify(content, (_key, value: unknown) => {
    if (value && typeof value === 'object' && !Array.isArray(value)) {
      const source = value as Record<string, unknown>
      return Object.fromEntries(Object.keys(source).sort().map((key) => [key, source[key]]))
    }
    if (typeof value === 'bigint') return value.toString()
    return value
  }) ?? 'undefined'
}

export function createRequestIdKeeper(mint: () => string): RequestIdKeeper {
  let kept: { key: string; id: string } | null = null
  return {
    idFor(content) {
      const key = contentKey(content)
      if (!kept || kept.key !== key) kept = { key, id: mint() }
      return kept.id
    },
    succeeded() {
      kept = null
    },
    reset() {
      kept = null
    },
  }
}

export interface KeyedRequestIds {
  /** The id kept for this content, or a fresh one kept from now on. */
  idFor(content: unknown): string
  /** This content's operation went through: its next attempt gets a new id; the others keep theirs. */
  succeeded(content: unknown): void
  reset(): void
}

/** How many unfinished operations one keyed keeper remembers; the oldest is forgotten beyond this. */
const KEYED_LIMIT = 200

/**
 * One kept id per content, for a flow where several operations can be unfinished at once (a gift in one
 * conversation, then one in another): an attempt for other content never replaces an earlier one's id.
 */
export function createKeyedRequestIds(mint: () => string): KeyedRequestIds {
  const kept = new Map<string, string>()
  return {
    idFor(content) {
      const key = contentKey(content)
      let id = kept.get(key)
      if (id === undefined) {
        id = mint()
        kept.set(key, id)
        if (kept.size > KEYED_LIMIT) kept.delete(kept.keys().next().value as string)
      }
      return id
    },
    succeeded(content) {
      kept.delete(contentKey(content))
    },
    reset() {
      kept.clear()
    },
  }
}

/** Random hexadecimal digits from the platform's cryptographic source. */
export function randomHex(digits: number): string {
  const bytes = new Uint8Array(Math.ceil(digits / 2))
  crypto.getRandomValues(bytes)
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('').slice(0, digits)
}

/** A version-4 UUID. */
export function uuid(): string {
  return crypto.randomUUID()
}
