// Reception status of a staff member: its words, the dot colour of the status button, and the choices
// the order-service workbench offers.

export interface WorkStatusChoice {
  value: string
  title: string
  subtitle: string
  icon: string
}

const STATUS_TEXT: Readonly<Record<string, string>> = { AVAILABLE: '可接待', BUSY: '处理中', OFFLINE: '已离线' }
const STATUS_COLOR: Readonly<Record<string, string>> = { AVAILABLE: '#22c55e', BUSY: '#f59e0b' }

/** "可接待", "处理中", "已离线", any other value as it is, "未知状态" when empty. */
export function workStatusText(status: string | null | undefined): string {
  const value = (status ?? '').trim()
  if (!value) return '未知状态'
  return STATUS_TEXT[value.toUpperCase()] ?? value
}

export function workStatusColor(status: string | null | undefined): string {
  return STATUS_COLOR[(status ?? '').trim().toUpperCase()] ?? '#94a3b8'
}

export const ORDER_WORK_STATUS_CHOICES: readonly WorkStatusChoice[] = Object.freeze([
  { value: 'AVAILABLE', title: '可接待', subtitle: '接收首页「找客服」的新咨询和系统派单', icon: 'available' },
  { value: 'BUSY', title: '处理中', subtitle: '暂停分配新咨询和派单，手上的咨询、订单照常处理，买家仍由你接待', icon: 'busy' },
  {
    value: 'OFFLINE',
    title: '已离线',
    subtitle: '暂停分配，买家发消息时自动发送离线回复；还没发报价的咨询，买家再点「找客服」会转给在线客服',
    icon: 'offline',
  },
])
