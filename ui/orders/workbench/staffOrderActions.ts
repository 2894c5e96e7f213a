// The actions on one staff order, shared by the workbench's cards and its order detail: each asks its
// question first (a cancelled question sends nothing), calls the server, and toasts the outcome. A 403
// answer is handed back as "forbidden" without a toast: the caller revokes the role or passes it on.
import type { WorkbenchDialogHolder } from '@/core/workbenchDialog'
import { toast } from '@/core/toast'
import { staffOrderRepository, type StaffOrder } from '../staffOrderRepository'
import { isForbiddenFailure, workbenchErrorText } from './workbenchFailure'
import { cancelSuccessText } from './workbenchRules'

export type StaffOrderActionKind = 'publish' | 'freeze' | 'unfreeze' | 'cancel' | 'external-refund'
export type StaffOrderActionOutcome = 'done' | 'cancelled' | 'failed' | 'forbidden'

type Target = Pick<StaffOrder, 'id' | 'orderNo' | 'orderSource'>

async function ask(kind: StaffOrderActionKind, order: Target, dialog: WorkbenchDialogHolder): Promise<string | null> {
  switch (kind) {
    case 'publish':
      return (await dialog.confirm({ title: '发布到接单大厅', message: `发布后订单会推送给符合条件的大神抢单。\n订单号 ${order.orderNo}`, confirmText: '确定发布' })) ? '' : null
    case 'freeze':
      return dialog.input({ title: '冻结订单', placeholder: '请说明冻结原因（例如：买家反馈账号异常，需核查）', confirmText: '确定冻结', maxLength: 500, danger: true })
    case 'unfreeze':
      return dialog.input({ title: '解除冻结', placeholder: '请说明解冻原因（例如：已核实无误，恢复流转）', confirmText: '确定解冻', maxLength: 500 })
    case 'cancel':
      return dialog.input({ title: '撤销录单', placeholder: '请说明撤销原因（例如：订单号录错，重新录入）', confirmText: '确定撤销', maxLength: 200, danger: true })
    case 'external-refund':
      return dialog.input({ title: '确认已在渠道退款', placeholder: '请先在渠道后台完成原路退款，再填写渠道退款单号或备注', confirmText: '确认已退款', maxLength: 200 })
  }
}

async function send(kind: StaffOrderActionKind, order: Target, text: string): Promise<string> {
  switch (kind) {
    case 'publish':
      await staffOrderRepository.publish(order.id)
      return '已发布到接单大厅'
    case 'freeze':
      await staffOrderRepository.freeze(order.id, text)
      return '已冻结，自动确认已暂停'
    case 'unfreeze':
      await staffOrderRepository.unfreeze(order.id, text)
      return '已解冻，自动流转恢复'
    case 'cancel':
      await staffOrderRepository.cancel(order.id, text)
      return cancelSuccessText(order)
    case 'external-refund':
      await staffOrderRepository.confirmExternalRefund(order.id, text)
      return '已记录渠道退款'
  }
}

/** Asks, sends and reports one action; `started` runs once the question was answered. */
export async function runStaffOrderAction(kind: StaffOrderActionKind, order: Target, dialog: WorkbenchDialogHolder, started: () => void = () => {}): Promise<StaffOrderActionOutcome> {
  const text = await ask(kind, order, dialog)
  if (text === null) return 'cancelled'
  started()
  try {
    toast.success(await send(kind, order, text))
    return 'done'
  } catch (error) {
    if (isForbiddenFailure(error)) return 'forbidden'
    toast.error(workbenchErrorText(error, '操作失败'))
    return 'failed'
  }
}
