// A test-only page for the emoji panel benchmark: a "表情" button that mounts the composer's emoji panel
// over warm caches (200 favourite stickers and 10 panel packs stored for the signed-in user, as the
// repository keeps them). Built only with ORVANE_E2E_PAGES=1.
import { createApp, defineComponent, h, ref } from 'vue'
import EmojiPanel from '../../ui/chat/emoji/EmojiPanel.vue'
import { storage, StorageKeys } from '../../ui/core/storage'

const USER = 'bench-user'
const PIXEL = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7'
const now = String(Date.now())
storage.set(StorageKeys.activeUserId, USER)
const packs = Array.from({ length: 10 }, (_, i) => ({ id: `${900 + i}`, title: `表情包${i + 1}`, tabOssId: PIXEL, coverOssId: PIXEL, priceCents: 0, purchased: true, addedToPanel: true }))
const put = (key: string, value: unknown) => {
  storage.set(`${key}_${USER}`, JSON.stringify(value))
  storage.set(`${key}_at_${USER}`, now)
}
put('emoji_tabs_cache', [{ type: 'default' }, { type: 'favorite' }, ...packs.map((pack) => ({ type: 'pack', packId: pack.id, title: pack.title, tabOssId: PIXEL }))])
put('emoji_favorites_cache', Array.from({ length: 200 }, (_, i) => ({ id: `${5000 + i}`, name: `收藏${i + 1}`, ossId: PIXEL, fileHash: '', assetType: 'image/gif' })))
put('emoji_my_panel_packs_cache', packs)

declare global {
  interface Window {
    emojiPanelBench: { open(): void; close(): void }
  }
}

const open = ref(false)
window.emojiPanelBench = { open: () => (open.value = true), close: () => (open.value = false) }

createApp(
  defineComponent({
    setup: () => () =>
      h('div', { style: 'padding: 40px' }, [
        h('button', { type: 'button', 'data-testid': 'composer-emoji', onClick: () => (open.value = !open.value) }, '表情'),
        open.value ? h(EmojiPanel) : null,
      ]),
  }),
).mount('#app')
document.body.dataset.ready = '1'
