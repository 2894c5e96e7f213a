// The interface's layering rules, checked over the import graph of ui/:
//   - ui/core/ is infrastructure: it imports nothing outside ui/core/.
//   - The areas (ui/auth/, ui/im/, ...) import ui/core/ and each other, never ui/app/ or the page entry.
//   - ui/app/ (start-up flow and root view) may import every area, but not the page entry.
//   - No file reaches itself again through the imports that run (type-only imports do not count).
// Usage: tsx tools/layering/checkImports.ts [uiDir]; exits 1 and lists every violation.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs'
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

/** The layer of a path relative to ui/: 'core', 'app', 'entry' (main.ts, App.vue), 'outside' or the area's folder name. */
export function layerOf(path: string): string {
  if (path.startsWith('..')) return 'outside'
  const [head, ...rest] = path.split('/')
  if (rest.length === 0) return 'entry'
  return head
}

function layerProblem(edge: ImportEdge): string | null {
  const from = layerOf(edge.from)
  const to = layerOf(edge.to)
  if (from === to || to === 'outside') return null
  if (from === 'core') return `${edge.from} imports ${edge.to}: ui/core imports nothing outside ui/core`
  if (to === 'entry') return `${edge.from} imports ${edge.to}: nothing imports the page entry`
  if (to === 'app' && from !== 'entry') return `${edge.from} imports ${edge.to}: only the page entry imports ui/app`
  return null
}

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
  const problems = edges.map(layerProblem).filter((problem): problem is string => problem !== null)
  for (const cycle of findCycles(edges)) problems.push(`import cycle: ${[...cycle, cycle[0]].join(' -> ')}`)
  return [...new Set(problems)]
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const uiDir = process.argv[2] ?? 'ui'
  const problems = checkImports(uiDir)
  for (const problem of problems) console.error(problem)
  console.log(`layering: ${problems.length === 0 ? 'no' : problems.length} violation${problems.length === 1 ? '' : 's'} in ${uiDir}`)
  process.exit(problems.length === 0 ? 0 : 1)
}
