// A test-only page of the browser journeys: one chat session of the IM service against the chat
// world of the stand-in. The credentials come in the address's fragment, so that several pages of
// one browser profile can be different users. Built only with ORVANE_E2E_PAGES=1.
//
// `window.imDemo.service` is the page's IM service and `window.imDemo.media` the media-source
// functions, so that journeys drive the real operations; received and changed messages are listed
// with their preview texts.
import { loadCoreRuntime } from '../../ui/core/coreStartup'
import { baseUrlManager } from '../../ui/core/baseUrl'
import { appBootstrapConfigService } from '../../ui/core/services/appBootstrapConfigService'
import { imService } from '../../ui/im/imService'
import * as mediaSources from '../../ui/im/mediaSources'
import type { ChatMessage } from '../../ui/im/records'

declare global {
  interface Window {
    imDemo: {
      send(to: string, text: string): Promise<string>
      service: typeof imService
      media: typeof mediaSources
      /** Every message received or changed, newest last. */
      messages: ChatMessage[]
      /** Shows an image URL on the page (journeys look at it). */
      showImage(url: string): Promise<{ width: number; height: number }>
    }
  }
}

const status = document.querySelector('[data-testid="im-status"]') as HTMLElement
const received = document.querySelector('[data-testid="im-received"]') as HTMLElement
const previews = document.querySelector('[data-testid="im-previews"]') as HTMLElement
const applications = document.querySelector('[data-testid="im-group-applications"]') as HTMLElement
const imageBox = document.querySelector('[data-testid="im-image"]') as HTMLElement
const params = new URLSearchParams(location.hash.slice(1))
const messages: ChatMessage[] = []

window.imDemo = {
  async send(to, text) {
    const tim = imService.getTimInstance() as unknown as Record<string, (...args: unknown[]) => unknown>
    const message = tim.createTextMessage({ to, conversationType: 'C2C', payload: { text } }) as Record<string, unknown>
    await tim.sendMessage(message)
    return String(message.status)
  },
  service: imService,
  media: mediaSources,
  messages,
  showImage(url) {
    return new Promise((resolve, reject) => {
      const img = document.createElement('img')
      img.onload = () => resolve({ width: img.naturalWidth, height: img.naturalHeight })
      img.onerror = () => reject(new Error(`image did not load: ${url}`))
      img.src = url
      imageBox.replaceChildren(img)
    })
  },
}

function listPreview(message: ChatMessage): void {
  const item = document.createElement('li')
  item.textContent = `${message.conversationID}|${message.previewText}`
  previews.append(item)
}

async function main(): Promise<void> {
  await loadCoreRuntime()
  await baseUrlManager.initForStartup()
  if (!(await appBootstrapConfigService.init())) throw new Error('no chat application id')
  imService.setOnMessageReceivedCallback((list) => {
    for (const message of list) {
      if (message.isTypingSignal) continue
      messages.push(message)
      const item = document.createElement('li')
      item.textContent = `${message.from}|${message.conversationID}|${message.text}`
      received.append(item)
      listPreview(message)
    }
  })
  imService.setOnMessageUpdatedCallback((list) => {
    for (const message of list) {
      messages.push(message)
      listPreview(message)
    }
  })
  let applicationNotices = 0
  imService.onGroupApplicationChanged(() => {
    applicationNotices += 1
    applications.textContent = String(applicationNotices)
  })
  const ok = await imService.login(params.get('uid') ?? '', params.get('sig') ?? '')
  status.textContent = ok ? `ready ${imService.getLoginUserId()}` : 'login failed'
}

main().catch((error: unknown) => {
  status.textContent = `failed ${error instanceof Error ? error.message : String(error)}`
})
