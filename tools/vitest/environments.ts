// Which Vitest environment each test file runs in. A DOM environment costs about a second per file to set
// up, so only the interface tests that touch the page get one: stand-in and tool tests always run in
// Node, and an interface test runs in Node unless its text, or the text of a test helper it imports
// (a file named test*, *Test*, *fixture*), shows it needs a DOM. A test whose DOM use is hidden in the
// product code it imports names its environment in its first line: `// @vitest-environment happy-dom`.
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import { basename, dirname, join, relative, resolve, sep } from 'node:path'

/** Marks in a test's text that it renders components or reaches page globals. */
const DOM_MARKS = [
  /@vue\/test-utils/,
  /\.vue['"]/,
  /\b(document|window|globalThis\.(document|window))\b/,
  /\b(localStorage|sessionStorage|navigator|location|history|indexedDB|matchMedia|getComputedStyle|customElements)\b/,
  /\b(requestAnimationFrame|cancelAnimationFrame|requestIdleCallback)\b/,
  /\b(HTML\w*Element|SVG\w*Element|Element|Node|Text|DocumentFragment|ShadowRoot|Range|Selection)\b(?!\s*:)/,
  /\bnew\s+(\w*Event|Image|Audio|DOMParser|FileReader|XMLHttpRequest)\s*\(/,
  /\b(ResizeObserver|IntersectionObserver|MutationObserver)\b/,
  /\bdefineComponent\b|\bcreateApp\b|\bh\(/,
]

/** Whether a test's text, together with the texts of the test helpers it imports, needs a DOM. */
export function needsDom(text: string, helperTexts: string[] = []): boolean {
  const declared = /^\s*\/\/\s*@vitest-environment\s+(\S+)/.exec(text)
  if (declared) return declared[1] !== 'node'
  return [text, ...helperTexts].some((part) => DOM_MARKS.some((mark) => mark.test(part)))
}

const HELPER_NAME = /test|fixture/i

/**
 * The test helpers a test file imports from the project (not packages, not other test files), and the
 * helpers those helpers are built on.
 */
function helperPaths(file: string, text: string, uiRoot: string, found: string[] = []): string[] {
  for (const [, specifier] of text.matchAll(/\bfrom\s+['"]([^'"]+)['"]/g)) {
    if (!HELPER_NAME.test(basename(specifier)) || specifier.endsWith('.test')) continue
    const base = specifier.startsWith('@/') ? join(uiRoot, specifier.slice(2)) : specifier.startsWith('.') ? resolve(dirname(file), specifier) : null
    const helper = base && [base, `${base}.ts`, join(base, 'index.ts')].find((candidate) => candidate.endsWith('.ts') && existsSync(candidate))
    if (!helper || found.includes(helper)) continue
    found.push(helper)
    helperPaths(helper, readFileSync(helper, 'utf8'), uiRoot, found)
  }
  return found
}

function testFiles(dir: string): string[] {
  const found: string[] = []
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = join(dir, entry.name)
    if (entry.isDirectory()) found.push(...testFiles(path))
    else if (entry.name.endsWith('.test.ts')) found.push(path)
  }
  return found
}

/**
 * Marks of a test that changes what the whole process shares: the time zone is read once per process,
 * so a test that sets TZ needs a process of its own, not one of the worker threads the others run in.
 */
const PROCESS_MARKS = [/\bprocess\.env\.TZ\s*=(?!=)/]

export interface TestSplit {
  node: string[]
  dom: string[]
}

/**
 * The interface's test files split by environment, as paths relative to root; `ownProcess` holds the
 * tests that must not share their process (PROCESS_MARKS), split the same way.
 */
export function interfaceTestsByEnvironment(root: string, uiDir = 'ui'): TestSplit & { ownProcess: TestSplit } {
  const split = { node: [] as string[], dom: [] as string[], ownProcess: { node: [] as string[], dom: [] as string[] } }
  for (const file of testFiles(join(root, uiDir)).sort()) {
    const path = relative(root, file).split(sep).join('/')
    const text = readFileSync(file, 'utf8')
    const helpers = helperPaths(file, text, join(root, uiDir)).map((helper) => readFileSync(helper, 'utf8'))
    const target = PROCESS_MARKS.some((mark) => mark.test(text)) ? split.ownProcess : split
    target[needsDom(text, helpers) ? 'dom' : 'node'].push(path)
  }
  return split
}
