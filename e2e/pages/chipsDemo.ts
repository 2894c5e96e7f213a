// A test-only page of the browser journeys: two chip rows with real layout, one too wide for its box and
// one that fits, each recording what it emits. Built only with ORVANE_E2E_PAGES=1.
import { createApp, defineComponent, h, ref } from 'vue'
import GroupChips from '../../ui/kit/GroupChips.vue'
import '../../ui/core/theme/app.css'
import { applyUiSettingsToDom, loadUiSettings } from '../../ui/core/theme/uiSettings'

declare global {
  interface Window {
    chipsEmitted: { row: string; value: unknown }[]
  }
}

window.chipsEmitted = []

const GAMES = ['全部', '星陨战场', '雾谷传说', '钢铁车道', '口袋农场', '暗夜回廊', '云海牧歌', '棋盘迷城', '糖豆乐园', '极光对决', '火线突围', '霜城守望'].map((label, i) => ({ value: i, label, count: i === 0 ? 0 : i * 3 }))
const SHORT = [
  { value: 'a', label: '推荐', count: 0 },
  { value: 'b', label: '附近' },
]

const Demo = defineComponent({
  setup() {
    const wide = ref(0)
    const narrow = ref('a')
    const record = (row: string) => (value: unknown) => {
      window.chipsEmitted.push({ row, value })
      if (row === 'wide') wide.value = value as number
      else narrow.value = value as string
    }
    return () =>
      h('main', { style: 'padding:24px;display:grid;gap:24px;font-family:sans-serif' }, [
        h('section', { style: 'width:420px', 'data-testid': 'wide-row' }, [h(GroupChips, { items: GAMES, modelValue: wide.value, ariaLabel: '游戏', 'onUpdate:modelValue': record('wide') })]),
        h('section', { style: 'width:420px', 'data-testid': 'narrow-row' }, [h(GroupChips, { items: SHORT, modelValue: narrow.value, dense: true, 'onUpdate:modelValue': record('narrow') })]),
        h('button', { 'data-testid': 'pick-last', onClick: () => (wide.value = GAMES.length - 1) }, '选最后一个'),
      ])
  },
})

applyUiSettingsToDom(loadUiSettings())
createApp(Demo).mount('#app')
