// A test-only page of the browser journeys: one chat session of the IM service against the chat
// world of the stand-in. The credentials come in the address's fragment, so that several pages of
// one browser profile can be different users. Built only with ORVANE_E2E_PAGES=1.
import { loadCoreRuntime } from '../../ui/core/coreStartup'
import { baseUrlManager } from '../../ui/core/baseUrl'
import { appBootstrapConfigService } from '../../ui/core/services/appBootstrapConfigService'
import { imService } from '../../ui/im/imService'

declare global {
  interface Window {
    imDemo: { send(to: string, text: string): Promise<string> }
  }
}

const status = document.querySelector('[data-testid="im-status"]') as HTMLElement
const received = document.querySelector('[data-testid="im-received"]') as HTMLElement
const params = new URLSearchParams(location.hash.slice(1))

window.imDemo = {
  async send(to, text) {
    const tim = imService.getTimInstance() as unknown as Record<string, (...args: unknown[]) => unknown>
    const message = tim.createTextMessage({ to, conversationType: 'C2C', payload: { text } }) as Record<string, unknown>
    await tim.sendMessage(message)
    return String(message.status)
  },
}

async function main(): Promise<void> {
  await loadCoreRuntime()
  await baseUrlManager.initForStartup()
  if (!(await appBootstrapConfigService.init())) throw new Error('no chat application id')
  imService.setOnMessageReceivedCallback((list) => {
    for (const message of list) {
      const item = document.createElement('li')
      item.textContent = `${message.from}|${message.conversationID}|${message.text}`
      received.append(item)
    }
  })
  const ok = await imService.login(params.get('uid') ?? '', params.get('sig') ?? '')
  status.textContent = ok ? `ready ${imService.getLoginUserId()}` : 'login failed'
}

main().catch((error: unknown) => {
  status.textContent = `failed ${error instanceof Error ? error.message : String(error)}`
})
