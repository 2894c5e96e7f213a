// Server rich text (change logs, policy pages, agreements, announcements) before it is shown: only text,
// headings, paragraphs, lists, tables, emphasis, links and (where asked for) web pictures survive;
// scripts, styles, frames, forms, event attributes and links other than http(s) are removed.
// The result is still shown in a frame where no script runs.
import DOMPurify from 'dompurify'

const ALLOWED_TAGS = ['h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'p', 'br', 'hr', 'ul', 'ol', 'li', 'strong', 'b', 'em', 'i', 'u', 's', 'del', 'mark', 'small', 'sub', 'sup', 'blockquote', 'code', 'pre', 'span', 'div', 'a', 'img', 'table', 'caption', 'thead', 'tbody', 'tfoot', 'tr', 'th', 'td']
const ALLOWED_ATTR = ['href', 'title', 'src', 'alt', 'width', 'height', 'colspan', 'rowspan']

function isWebLink(href: string): boolean {
  try {
    const url = new URL(href.trim())
    return url.protocol === 'http:' || url.protocol === 'https:'
  } catch {
    return false
  }
}

let purifier: ReturnType<typeof DOMPurify> | null = null

function instance(): ReturnType<typeof DOMPurify> {
  if (purifier) return purifier
  purifier = DOMPurify(window)
  purifier.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeName !== 'A') return
    const href = node.getAttribute('href') ?? ''
    if (!isWebLink(href)) node.removeAttribute('href')
    else {
      node.setAttribute('target', '_blank')
      node.setAttribute('rel', 'noopener noreferrer')
    }
  })
  return purifier
}

const ATTRIBUTES = new Set([...ALLOWED_ATTR, 'target', 'rel'])

function parse(html: string): DocumentFragment {
  const template = document.createElement('template')
  template.innerHTML = html
  return template.content
}

/** Whether every element and attribute of the result is on the allow-list (links only to the web). */
function conforms(html: string): boolean {
  for (const element of parse(html).querySelectorAll('*')) {
    if (!ALLOWED_TAGS.includes(element.localName)) return false
    for (const attribute of [...element.attributes]) {
      if (!ATTRIBUTES.has(attribute.name)) return false
      if ((attribute.name === 'href' || attribute.name === 'src') && !isWebLink(attribute.value)) return false
    }
  }
  return true
}

function escapeText(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`)
}

/** The readable text of the input alone, for when the sanitiser's result cannot be trusted. */
function plainText(html: string): string {
  const fragment = parse(html)
  for (const element of fragment.querySelectorAll('script, style, template, iframe, object, embed')) element.remove()
  return escapeText(fragment.textContent ?? '')
}

/**
 * The allow-listed form of `html`. The result is checked against the allow-list once more: a sanitiser
 * that misbehaves in some document engine must never let markup through, so anything that does not
 * conform is shown as plain text instead.
 */
export function sanitizeRichHtml(html: string, options: { pictures?: boolean } = {}): string {
  if (!html) return ''
  const clean = keptPictures(purify(html), options.pictures === true)
  return conforms(clean) ? clean : plainText(html)
}

/**
 * Pictures stay only where the text is meant to carry them (announcements) and only with a web address:
 * agreements, policy pages and change logs load nothing at all, and the sanitiser would keep data:
 * pictures. Done on the result rather than in a sanitiser hook, so it holds in every document engine.
 */
function keptPictures(html: string, pictures: boolean): string {
  if (!/<img/i.test(html)) return html
  const template = document.createElement('template')
  template.innerHTML = html
  for (const image of template.content.querySelectorAll('img')) if (!pictures || !isWebLink(image.getAttribute('src') ?? '')) image.remove()
  return template.innerHTML
}

function purify(html: string): string {
  return instance().sanitize(html, {
    ALLOWED_TAGS,
    ALLOWED_ATTR: [...ALLOWED_ATTR, 'target', 'rel'],
    ALLOW_DATA_ATTR: false,
    ALLOWED_URI_REGEXP: /^https?:/i,
    FORBID_TAGS: ['script', 'style', 'iframe', 'form', 'object', 'embed', 'svg', 'math', 'input', 'button', 'textarea', 'select', 'link', 'meta', 'base'],
  })
}

export { isWebLink }
