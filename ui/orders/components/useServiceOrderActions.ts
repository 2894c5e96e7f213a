// What the viewer of an order can do from its detail sheet: pay, accept, start, reject, submit, confirm,
// cancel, grab, upload proofs, open or withdraw a dispute, answer or reclaim a share of a split order,
// review (with the offer of a thank-you gift), and enter the order group. Every action sends the
// order's version; after a success the chat cards' states are invalidated and the lists are told, after
// a failure the order is reloaded so the sheet always shows the server's current state.
import { ref, type Ref, type ShallowRef } from 'vue'
import { errorMessage, isOutcomeUnknown } from '@/core/envelope'
import { toast } from '@/core/toast'
import type { WorkbenchDialogHolder } from '@/core/workbenchDialog'
import { handleAcceptLimitError } from '../acceptLimit'
import { uploadOrderProofs } from '../orderProofUpload'
import { orderSplitRepository } from '../orderSplitRepository'
import { packageTemplateRepository } from '../packageTemplateRepository'
import type { OrderAction, ServiceOrder, SplitSlot } from '../serviceOrder'
import { notifyServiceOrdersChanged, serviceOrderRepository } from '../serviceOrderRepository'
import { finishProofKind, pendingProofKind, percentText, proofKindLabel } from '../serviceOrderRules'

export interface ServiceOrderActionOptions {
  order: ShallowRef<ServiceOrder | null>
  providerSide: Readonly<Ref<boolean>>
  dialog: WorkbenchDialogHolder
  /** Asks the server for the order again. */
  load: () => Promise<void>
  /** The order changed: the chat cards that show orders read their states anew. */
  cardsChanged: () => void
  /** Offers the buyer a thank-you gift after a good review. */
  offerReviewGift: (request: { orderId: string; providerName: string }) => Promise<unknown>
  onClose: () => void
  onBack: () => void
  onOpenGroup: (groupChatId: string) => void
}

export function useServiceOrderActions(options: ServiceOrderActionOptions) {
  const { order, providerSide, dialog, load } = options
  const busy = ref(false)
  const payOpen = ref(false)
  const proofKind = ref<string | null>(null)
  const disputeOpen = ref(false)
  const reviewOpen = ref(false)

  function succeeded(text: string, updated?: ServiceOrder): void {
    if (text) toast.success(text)
    options.cardsChanged()
    notifyServiceOrdersChanged()
    if (updated && updated.viewerRole !== 'ORDER_SERVICE') order.value = updated
    void load()
  }

  function failed(error: unknown, fallback: string): void {
    if (!handleAcceptLimitError(error, dialog.confirm, options.onClose)) toast.error(errorMessage(error, fallback))
    void load()
  }

  async function run<T>(work: () => Promise<T>, success: (value: T) => string, fallback: string): Promise<void> {
    busy.value = true
    try {
      const value = await work()
      succeeded(success(value), value && typeof value === 'object' && 'id' in (value as object) ? (value as unknown as ServiceOrder) : undefined)
    } catch (error) {
      failed(error, fallback)
    } finally {
      busy.value = false
    }
  }

  async function confirmThen(title: string, message: string, confirmText: string, danger: boolean, work: () => Promise<void>): Promise<void> {
    if (!(await dialog.confirm({ title, message, confirmText, danger }))) return
    await work()
  }

  async function act(action: OrderAction): Promise<void> {
    const current = order.value
    if (!current || busy.value) return
    switch (action) {
      case 'PAY':
        // An amount nobody can read is never put before the password: the sheet asks the server again.
        if (current.totalCents === null) {
          void load()
          return
        }
        payOpen.value = true
        return
      case 'ACCEPT':
        return run(() => serviceOrderRepository.action(current, 'ACCEPT'), () => '已接单，记得上传服务凭证', '处理服务订单失败')
      case 'START':
        return run(() => serviceOrderRepository.action(current, 'START'), () => '已开始服务', '处理服务订单失败')
      case 'REJECT':
        return confirmThen(
          '拒绝接单',
          '拒绝后订单金额会全额退回老板，并计入你的主动取消率；超过考核阈值会被暂停接单。手上订单已达同时接单上限时拒单不计入。确定拒绝这一单？',
          '确定拒绝',
          true,
          () => run(() => serviceOrderRepository.action(current, 'REJECT'), () => '已拒绝接单，订单金额将退回老板', '处理服务订单失败'),
        )
      case 'SUBMIT':
        return confirmThen('申请结单', '提交后老板核对确认，超时系统会自动确认并结算。确定提交？', '确定提交', false, () =>
          run(() => serviceOrderRepository.action(current, 'SUBMIT'), () => '已提交，等老板确认', '处理服务订单失败'),
        )
      case 'CONFIRM':
        return confirmThen('确认完成', '确认后订单会结算给大神，订单群随之解散，且不能再发起纠纷。确定服务已完成？', '确定确认', false, () =>
          run(() => serviceOrderRepository.action(current, 'CONFIRM'), () => '已确认完成，款项将结算给大神', '处理服务订单失败'),
        )
      case 'CANCEL': {
        // Only a paid order has money to send back; an unpaid one is simply closed.
        const message = current.payTime ? '取消后订单金额会原路退回，确定取消？' : '确定取消？'
        return confirmThen('取消订单', message, '确定取消', true, () => run(() => serviceOrderRepository.action(current, 'CANCEL'), () => '订单已取消', '处理服务订单失败'))
      }
      case 'GRAB':
        busy.value = true
        try {
          await serviceOrderRepository.grab(current)
          toast.success('抢单成功，请尽快联系买家')
          options.cardsChanged()
          notifyServiceOrdersChanged()
        } catch (error) {
          const message = errorMessage(error, '抢单失败')
          if (message.includes('已被其他大神接单')) toast.warning('手慢了，这一单已经被抢走了')
          else if (!handleAcceptLimitError(error, dialog.confirm, options.onClose)) toast.error(message)
        } finally {
          busy.value = false
          void load()
        }
        return
      case 'PROOF': {
        const kind = pendingProofKind(current)
        if (!kind) {
          toast.info(current.status === 'ACCEPTED' ? `开始服务后再上传${proofKindLabel(finishProofKind(current))}` : '开始和完成凭证都已上传，可以直接申请结单')
          return
        }
        proofKind.value = kind
        return
      }
      case 'DISPUTE':
        disputeOpen.value = true
        return
      case 'CANCEL_DISPUTE': {
        const dispute = current.dispute
        if (!dispute) return
        const reason = await dialog.input({ title: '撤回纠纷', placeholder: '请填写撤回原因，订单将恢复到纠纷前状态', confirmText: '下一步', maxLength: 500, danger: true })
        if (reason === null) return
        return run(() => serviceOrderRepository.cancelDispute(dispute, reason), () => '已撤回，订单恢复到纠纷前状态', '撤回订单纠纷失败')
      }
      case 'SPLIT_ACCEPT':
        return splitAnswer(true)
      case 'SPLIT_REJECT':
        return splitAnswer(false)
      case 'REVIEW':
        reviewOpen.value = true
        return
    }
  }

  async function splitAnswer(accept: boolean): Promise<void> {
    const current = order.value
    const slotNo = current?.split?.viewerSlotNo
    if (!current || slotNo === null || slotNo === undefined) return
    const quitting = current.split?.viewerSlotStatus === 'ACCEPTED'
    const question = accept
      ? { title: '接受分份', message: '接受后你需要上传自己的开始和完单截图，订单完成后按约定比例分成；开始服务后不能再退出。确定接受？', confirmText: '确定接受', danger: false }
      : quitting
        ? { title: '退出分份', message: '退出后这份会回到主接单人手里，由他重新安排。确定退出？', confirmText: '确定退出', danger: true }
        : { title: '拒绝分份', message: '拒绝后这份会回到主接单人手里。确定拒绝？', confirmText: '确定拒绝', danger: true }
    if (!(await dialog.confirm(question))) return
    busy.value = true
    try {
      if (accept) await serviceOrderRepository.acceptSplit(current.id, slotNo)
      else await serviceOrderRepository.rejectSplit(current.id, slotNo)
      toast.success(accept ? '已接受，记得上传开始截图' : quitting ? '已退出分份' : '已拒绝')
      options.cardsChanged()
      notifyServiceOrdersChanged()
      if (accept) void load()
      else options.onBack()
    } catch (error) {
      toast.error(errorMessage(error, accept ? '接受分份失败' : '拒绝分份失败'))
      void load()
    } finally {
      busy.value = false
    }
  }

  async function onPay(password: string): Promise<void> {
    const current = order.value
    payOpen.value = false
    if (!current) return
    busy.value = true
    try {
      await packageTemplateRepository.pay(current, password)
      succeeded('订单已支付，等待大神接单')
    } catch (error) {
      // After an answer that never came the sheet shows what the server holds; PAY returns only while
      // the order still waits for payment, and then under the same request id.
      if (isOutcomeUnknown(error)) {
        // Not a failure the user should read as "nothing was charged": the reload tells what happened.
        toast.info('支付结果确认中，已刷新订单状态')
        options.cardsChanged()
        notifyServiceOrdersChanged()
        void load()
        return
      }
      failed(error, '支付服务订单失败')
    } finally {
      busy.value = false
    }
  }

  async function onProofSubmit(files: File[]): Promise<void> {
    const current = order.value
    const kind = proofKind.value
    if (!current || !kind) return
    busy.value = true
    try {
      const result = await uploadOrderProofs(current, kind, files)
      proofKind.value = null
      succeeded(result.text, result.order)
    } catch (error) {
      // The picked screenshots stay in the dialog; a new press retries without uploading them twice.
      toast.error(errorMessage(error, '上传订单凭证失败'))
      void load()
    } finally {
      busy.value = false
    }
  }

  async function onDispute(request: { reason: string; evidenceOssIds: string[] }): Promise<void> {
    const current = order.value
    if (!current) return
    const afterSale = !providerSide.value && (current.status === 'REVIEW' || current.status === 'COMPLETED')
    busy.value = true
    try {
      await serviceOrderRepository.openDispute(current.id, { reason: request.reason, description: request.reason, evidenceOssIds: request.evidenceOssIds })
      disputeOpen.value = false
      succeeded(afterSale ? '售后已提交，客服会尽快处理' : '纠纷已提交，客服会尽快处理')
    } catch (error) {
      failed(error, '发起订单纠纷失败')
    } finally {
      busy.value = false
    }
  }

  async function onReview(review: { rating: number; reviewText: string }): Promise<void> {
    const current = order.value
    if (!current) return
    busy.value = true
    try {
      await serviceOrderRepository.action(current, 'REVIEW', review)
      reviewOpen.value = false
      options.cardsChanged()
      notifyServiceOrdersChanged()
      void load()
    } catch (error) {
      failed(error, '提交评价失败')
      return
    } finally {
      busy.value = false
    }
    const offerGift = !providerSide.value && review.rating >= 4 && current.providerUserId !== '' && /^\d+$/.test(current.id)
    if (!offerGift) {
      toast.success('评价已提交')
      return
    }
    const yes = await dialog.confirm({ title: '评价已提交', message: '给大神送个礼物表示感谢？仅此一次，TA 会在 App 里看到你送出的礼物特效。', confirmText: '送礼物', cancelText: '下次再说' })
    if (yes) await options.offerReviewGift({ orderId: current.id, providerName: current.masterName || '大神' })
  }

  async function enterGroup(): Promise<void> {
    let current = order.value
    if (!current) return
    try {
      if (!current.groupChatId) {
        current = await serviceOrderRepository.joinOrderGroup(current.id)
        order.value = current
      }
      if (!current.groupChatId) {
        toast.info('订单群将在大神接单后建立')
        return
      }
      options.onOpenGroup(current.groupChatId)
    } catch (error) {
      toast.error(errorMessage(error, '暂时无法进入订单群'))
    }
  }

  async function reclaim(slot: SplitSlot): Promise<void> {
    const current = order.value
    if (!current) return
    const name = slot.member?.nickname || `第 ${slot.slotNo} 份成员`
    const yes = await dialog.confirm({
      title: '收回这一份',
      message: `「${name}」接手后一直没上传开始截图。收回后第 ${slot.slotNo} 份（${percentText(slot.percent)}）并回你名下，对方不再分成并会收到通知。如果对方其实已经服务完，建议先在私聊里催一下。确定收回？`,
      confirmText: '确定收回',
      danger: true,
    })
    if (!yes) return
    busy.value = true
    try {
      await orderSplitRepository.reclaimStalled(current.id, slot.slotNo)
      succeeded('已收回，比例已并回你名下')
    } catch (error) {
      toast.error(errorMessage(error, '收回分份失败'))
      void load()
    } finally {
      busy.value = false
    }
  }

  return { busy, payOpen, proofKind, disputeOpen, reviewOpen, act, onPay, onProofSubmit, onDispute, onReview, enterGroup, reclaim }
}
