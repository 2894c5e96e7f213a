// The one list of per-account state. Every store that holds something of the signed-in account
// registers its reset here, so that leaving an account (logout, switch, add, session end) forgets all
// of it in one call, whichever area the store belongs to.

export type ResetScope = 'leave' | 'full' | 'roles'

interface Entry {
  name: string
  scope: ResetScope
  reset: () => void
}

const entries: Entry[] = []

/**
 * `scope` says when the store is reset: "roles" with the role reset, "full" with the full reset (also
 * on session end), "leave" only when the account is left. Leaving runs all three; a full reset also
 * runs the role resets. Registering the same name again replaces the earlier entry.
 */
export function registerAccountReset(name: string, scope: ResetScope, reset: () => void): () => void {
  const index = entries.findIndex((entry) => entry.name === name)
  const entry = { name, scope, reset }
  if (index >= 0) entries.splice(index, 1, entry)
  else entries.push(entry)
  return () => {
    const at = entries.indexOf(entry)
    if (at >= 0) entries.splice(at, 1)
  }
}

function run(scopes: ResetScope[]): void {
  for (const entry of [...entries]) {
    if (!scopes.includes(entry.scope)) continue
    try {
      entry.reset()
    } catch {
      // One store failing to reset must not keep the others holding the old account's data.
    }
  }
}

export function resetRoles(): void {
  run(['roles'])
}

export function resetFull(): void {
  run(['full', 'roles'])
}

export function resetForLeaving(): void {
  run(['leave', 'full', 'roles'])
}

export function registeredAccountResets(): string[] {
  return entries.map((entry) => `${entry.scope}:${entry.name}`)
}
