// The interface's layers, bottom first. A file imports only its own layer and the layers below it:
//
//   core       infrastructure: HTTP, storage, the shell bridge, money, paths; imports nothing above it
//   im         the chat SDK service and its records
//   kit        shared building blocks without domain (dialogs, buttons, state boxes, lists)
//   auth < wallet < market < orders < me < settings < contacts < chat < community < desk < home
//              the feature areas, ordered by how they import each other today (fewest upward imports);
//              home holds the signed-in main window's own pieces (side rail, prompts, window behaviour),
//              takes only roles and the updater from below and is imported by app alone
//   app        start-up flow, root view and the wiring between areas (app/frame: the signed-in main window)
//   entry      the page entry (main.ts, App.vue), which nothing imports
//
// Rules, checked over every import of ui/ (type-only imports included unless said otherwise):
//   - No import runs upward in that order, and every folder of ui/ has its place in it.
//   - core and kit are libraries of independent pieces: the layers above import any of their files.
//     im and every area are reached from outside only through their public face, <layer>/index.ts.
//   - No two areas reach each other through imports that run (a cycle between areas).
//   - No file reaches itself again through the imports that run.
// Violations the check tolerates are listed in tools/layering/baseline.txt, which is empty now that the
// interface keeps the order; the check fails on any violation not listed there and prints the counts.
// Usage: tsx tools/layering/checkImports.ts [uiDir] [--baseline file] [--shrink-baseline]
import { existsSync, readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import { dirname, join, relative, resolve, sep } from 'node:path'
import { pathToFileURL } from 'node:url'
import ts from 'typescript'

export interface ImportEdge {
  from: string
  to: string
  typeOnly: boolean
}

const SOURCE_EXTENSIONS = ['.ts', '.vue']
const RESOLVE_SUFFIXES = ['', '.ts', '.vue', '/index.ts']

function listSources(dir: string): string[] {
  const files: string[] = []
  for (const name of readdirSync(dir)) {
    const path = join(dir, name)
    if (statSync(path).isDirectory()) files.push(...listSources(path))
    else if (SOURCE_EXTENSIONS.some((ext) => name.endsWith(ext)) && !name.endsWith('.d.ts')) files.push(path)
  }
  return files
}

/** The script blocks of a single-file component, or the whole text of a TypeScript file. */
function scriptText(path: string): string {
  const text = readFileSync(path, 'utf8')
  if (!path.endsWith('.vue')) return text
  const blocks = [...text.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/g)].map((match) => match[1])
  return blocks.join('\n')
}

interface Specifier {
  text: string
  typeOnly: boolean
}

function specifiersOf(path: string): Specifier[] {
  const source = ts.createSourceFile(path, scriptText(path), ts.ScriptTarget.Latest, false, ts.ScriptKind.TS)
  const found: Specifier[] = []
  const visit = (node: ts.Node): void => {
    if (ts.isImportDeclaration(node) && ts.isStringLiteral(node.moduleSpecifier)) {
      const clause = node.importClause
      const typeOnly = Boolean(
        clause && (clause.isTypeOnly || (!clause.name && clause.namedBindings && ts.isNamedImports(clause.namedBindings) && clause.namedBindings.elements.length > 0 && clause.namedBindings.elements.every((e) => e.isTypeOnly))),
      )
      found.push({ text: node.moduleSpecifier.text, typeOnly })
    } else if (ts.isExportDeclaration(node) && node.moduleSpecifier && ts.isStringLiteral(node.moduleSpecifier)) {
      found.push({ text: node.moduleSpecifier.text, typeOnly: node.isTypeOnly })
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword) {
      const [arg] = node.arguments
      if (arg && ts.isStringLiteralLike(arg)) found.push({ text: arg.text, typeOnly: false })
    } else if (ts.isImportTypeNode(node) && ts.isLiteralTypeNode(node.argument) && ts.isStringLiteral(node.argument.literal)) {
      found.push({ text: node.argument.literal.text, typeOnly: true })
    }
    ts.forEachChild(node, visit)
  }
  visit(source)
  return found
}

/** The file an import names inside uiDir, or null for packages and files outside it. */
function resolveSpecifier(uiDir: string, from: string, specifier: string): string | null {
  const bare = specifier.replace(/\?.*$/, '')
  let base: string
  if (bare.startsWith('@/')) base = join(uiDir, bare.slice(2))
  else if (bare.startsWith('.')) base = resolve(dirname(from), bare)
  else return null
  for (const suffix of RESOLVE_SUFFIXES) {
    const candidate = base + suffix
    if (existsSync(candidate) && statSync(candidate).isFile()) return candidate
  }
  return base
}

export function importEdges(uiDir: string): ImportEdge[] {
  const root = resolve(uiDir)
  const edges: ImportEdge[] = []
  for (const file of listSources(root)) {
    for (const specifier of specifiersOf(file)) {
      const target = resolveSpecifier(root, file, specifier.text)
      if (target) edges.push({ from: relative(root, file).split(sep).join('/'), to: relative(root, target).split(sep).join('/'), typeOnly: specifier.typeOnly })
    }
  }
  return edges
}

/** The declared order of layers, bottom first (see the top of this file). */
export const LAYER_ORDER = ['core', 'im', 'kit', 'auth', 'wallet', 'market', 'orders', 'me', 'settings', 'contacts', 'chat', 'community', 'desk', 'home', 'app', 'entry'] as const

/** Layers whose files are imported directly: libraries without a public face, and the app (only the entry imports it). */
const OPEN_LAYERS = new Set(['core', 'kit', 'app'])

/** The layer of a path relative to ui/: 'core', 'app', 'entry' (main.ts, App.vue), 'outside' or the area's folder name. */
export function layerOf(path: string): string {
  if (path.startsWith('..')) return 'outside'
  const [head, ...rest] = path.split('/')
  if (rest.length === 0) return 'entry'
  return head
}

const rank = (layer: string): number => (LAYER_ORDER as readonly string[]).indexOf(layer)

function layerProblems(edge: ImportEdge): string[] {
  const from = layerOf(edge.from)
  const to = layerOf(edge.to)
  if (from === to || to === 'outside') return []
  if (from === 'core') return [`${edge.from} imports ${edge.to}: ui/core imports nothing outside ui/core`]
  if (to === 'entry') return [`${edge.from} imports ${edge.to}: nothing imports the page entry`]
  if (to === 'app' && from !== 'entry') return [`${edge.from} imports ${edge.to}: only the page entry imports ui/app`]
  if (rank(to) < 0) return [`${edge.from} imports ${edge.to}: ui/${to} has no place in the declared order of layers`]
  const problems: string[] = []
  if (rank(to) > rank(from)) problems.push(`${edge.from} imports ${edge.to}: ${from} sits below ${to} and imports nothing above it`)
  if (!OPEN_LAYERS.has(to) && edge.to !== `${to}/index.ts`) problems.push(`${edge.from} imports ${edge.to}: ${to} is reached from outside only through ${to}/index.ts`)
  return problems
}

/** The groups of areas (two or more) that reach each other through imports that run. */
export function areaCycles(edges: ImportEdge[]): string[][] {
  const next = new Map<string, Set<string>>()
  for (const edge of edges) {
    const from = layerOf(edge.from)
    const to = layerOf(edge.to)
    if (edge.typeOnly || from === to || to === 'outside' || from === 'entry') continue
    next.set(from, (next.get(from) ?? new Set()).add(to))
  }
  // Tarjan's strongly connected components over the layer graph.
  const index = new Map<string, number>()
  const low = new Map<string, number>()
  const stack: string[] = []
  const groups: string[][] = []
  const visit = (layer: string): void => {
    index.set(layer, index.size)
    low.set(layer, index.get(layer)!)
    stack.push(layer)
    for (const target of next.get(layer) ?? []) {
      if (!index.has(target)) {
        visit(target)
        low.set(layer, Math.min(low.get(layer)!, low.get(target)!))
      } else if (stack.includes(target)) {
        low.set(layer, Math.min(low.get(layer)!, index.get(target)!))
      }
    }
    if (low.get(layer) === index.get(layer)) {
      const group = stack.splice(stack.indexOf(layer))
      if (group.length > 1) groups.push(group.sort())
    }
  }
  for (const layer of [...next.keys()].sort()) if (!index.has(layer)) visit(layer)
  return groups.sort((a, b) => a[0].localeCompare(b[0]))
}

const CYCLE_PREFIX = 'areas reach each other through imports that run: '

/** Every cycle of runtime imports, each listed once from its smallest file name. */
export function findCycles(edges: ImportEdge[]): string[][] {
  const next = new Map<string, string[]>()
  for (const edge of edges) {
    if (edge.typeOnly || edge.from === edge.to) continue
    next.set(edge.from, [...(next.get(edge.from) ?? []), edge.to])
  }
  const cycles = new Map<string, string[]>()
  const state = new Map<string, 'open' | 'done'>()
  const stack: string[] = []
  const visit = (file: string): void => {
    state.set(file, 'open')
    stack.push(file)
    for (const target of next.get(file) ?? []) {
      if (state.get(target) === 'open') {
        const cycle = stack.slice(stack.indexOf(target))
        const start = cycle.indexOf([...cycle].sort()[0])
        const rotated = [...cycle.slice(start), ...cycle.slice(0, start)]
        cycles.set(rotated.join(' > '), rotated)
      } else if (!state.has(target)) {
        visit(target)
      }
    }
    stack.pop()
    state.set(file, 'done')
  }
  for (const file of [...next.keys()].sort()) if (!state.has(file)) visit(file)
  return [...cycles.values()]
}

export function checkImports(uiDir: string): string[] {
  const edges = importEdges(uiDir)
  const problems = edges.flatMap(layerProblems)
  for (const group of areaCycles(edges)) problems.push(CYCLE_PREFIX + group.join(', '))
  for (const cycle of findCycles(edges)) problems.push(`import cycle: ${[...cycle, cycle[0]].join(' -> ')}`)
  return [...new Set(problems)].sort()
}

export interface BaselineComparison {
  /** Violations the baseline does not list: these fail the check. */
  fresh: string[]
  /** Violations the baseline lists. */
  known: string[]
  /** Baseline entries that no longer occur. */
  gone: string[]
}

/** Compares the violations with the known ones; a group of areas in a cycle is known while it lies inside a known group. */
export function compareWithBaseline(problems: string[], baseline: string[]): BaselineComparison {
  const listed = new Set(baseline)
  const knownGroups = baseline.filter((line) => line.startsWith(CYCLE_PREFIX)).map((line) => new Set(line.slice(CYCLE_PREFIX.length).split(', ')))
  const isKnown = (problem: string): boolean =>
    listed.has(problem) || (problem.startsWith(CYCLE_PREFIX) && knownGroups.some((group) => problem.slice(CYCLE_PREFIX.length).split(', ').every((area) => group.has(area))))
  const current = new Set(problems)
  return {
    fresh: problems.filter((problem) => !isKnown(problem)),
    known: problems.filter(isKnown),
    gone: baseline.filter((line) => !current.has(line)),
  }
}

/** The rule a violation breaks and, for an import, the pair of layers it joins. */
function ruleOf(problem: string): { rule: string; pair: string } {
  const edge = /^(\S+) imports (\S+): (.*)$/.exec(problem)
  if (!edge) return { rule: problem.startsWith(CYCLE_PREFIX) ? 'area cycle' : 'file cycle', pair: '' }
  const rule = edge[3].includes(' sits below ') ? 'upward' : edge[3].includes(' only through ') ? 'deep' : 'layer'
  return { rule, pair: `${layerOf(edge[1])} -> ${layerOf(edge[2])}` }
}

/** Counts of violations by rule, and by rule and pair of layers, largest first. */
export function violationCounts(problems: string[]): { byRule: Map<string, number>; byPair: string[] } {
  const byRule = new Map<string, number>()
  const byPair = new Map<string, number>()
  for (const problem of problems) {
    const { rule, pair } = ruleOf(problem)
    byRule.set(rule, (byRule.get(rule) ?? 0) + 1)
    const key = `${rule} ${pair}`.trim()
    byPair.set(key, (byPair.get(key) ?? 0) + 1)
  }
  return { byRule, byPair: [...byPair].sort((x, y) => y[1] - x[1] || x[0].localeCompare(y[0])).map(([key, count]) => `${String(count).padStart(4)}  ${key}`) }
}

export function readBaseline(path: string): string[] {
  if (!existsSync(path)) return []
  return readFileSync(path, 'utf8').split('\n').map((line) => line.trim()).filter((line) => line && !line.startsWith('#'))
}

const BASELINE_HEADER = '# Layering violations that existed when the order of layers was declared (tools/layering/checkImports.ts).\n# The check fails on any violation not listed here. Fix one, then run with --shrink-baseline; never add lines.\n'

/** Runs the check as `make test` does; answers the exit code. */
export function runCheck(uiDir: string, baselinePath: string, shrink: boolean, log: (line: string) => void = console.log): number {
  const problems = checkImports(uiDir)
  const { fresh, known, gone } = compareWithBaseline(problems, readBaseline(baselinePath))
  for (const problem of fresh) log(`NEW ${problem}`)
  if (known.length > 0) {
    const { byRule, byPair } = violationCounts(known)
    const rules = [...byRule].map(([rule, count]) => `${count} ${rule}`).join(', ')
    log(`layering: ${known.length} known violation${known.length === 1 ? '' : 's'} (${relative(process.cwd(), baselinePath)}): ${rules}; by rule and pair of layers:`)
    for (const line of byPair) log(line)
  }
  if (gone.length > 0) {
    if (shrink) writeFileSync(baselinePath, BASELINE_HEADER + known.map((line) => `${line}\n`).join(''))
    log(`layering: ${gone.length} baseline entr${gone.length === 1 ? 'y no longer occurs' : 'ies no longer occur'}${shrink ? '; removed them' : '; run with --shrink-baseline to remove them'}`)
  }
  log(`layering: ${fresh.length === 0 ? 'no' : fresh.length} new violation${fresh.length === 1 ? '' : 's'} in ${uiDir}`)
  return fresh.length === 0 ? 0 : 1
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const args = process.argv.slice(2)
  const option = args.indexOf('--baseline')
  const baselinePath = option >= 0 ? args[option + 1] : join(import.meta.dirname, 'baseline.txt')
  const uiDir = args.find((arg, i) => !arg.startsWith('--') && args[i - 1] !== '--baseline') ?? 'ui'
  process.exit(runCheck(uiDir, baselinePath, args.includes('--shrink-baseline')))
}
