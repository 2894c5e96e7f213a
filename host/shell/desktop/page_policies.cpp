// What every web view gets from the desktop: media capture for the app's own pages only, navigation
// that keeps app windows on the app (links and pages outside it leave for the system's handler) and
// remote windows off it, and the page's alert and confirm as native dialogs.

#include <spdlog/spdlog.h>

#include "shell/bridge_protocol.hpp"
#include "shell/desktop/desktop.hpp"
#include "shell/desktop/link_rules.hpp"
#include "shell/internal.hpp"

namespace orvane::shell::desktop {

namespace {

struct Policies {
  PagePolicies options;
};

// The window a web view belongs to; none once the window is gone.
const WindowEntry* entry_of(WebKitWebView* view) {
  App::Impl* impl = current_app();
  if (impl == nullptr) return nullptr;
  for (const auto& [label, entry] : impl->windows) {
    if (entry->view.get() == view) return entry.get();
  }
  return nullptr;
}

bool shows_app_page(WebKitWebView* view) {
  const WindowEntry* entry = entry_of(view);
  return entry != nullptr && shell::shows_app_page(*entry);
}

// Unknown views are treated as remote: they never reach the app.
WindowPages pages_of(WebKitWebView* view) {
  const WindowEntry* entry = entry_of(view);
  return entry != nullptr && entry->kind == PageKind::App ? WindowPages::App : WindowPages::Remote;
}

void open_externally(const Policies& policies, const std::string& url) {
  spdlog::info("an address outside the app goes to the system handler");
  if (policies.options.open_external) policies.options.open_external(url);
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  // Capture and the device list are the app's to use; a remote page (an agreement window) gets
  // neither. Every other kind of request keeps WebKit's own handling.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) || WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) {
    if (shows_app_page(view)) {
      webkit_permission_request_allow(request);
    } else {
      spdlog::info("media access refused for a page outside the app");
      webkit_permission_request_deny(request);
    }
    return TRUE;
  }
  return FALSE;
}

// Set on a view when it is made, before the host starts its first load; the view's first navigation
// takes it away.
constexpr const char* kFirstLoadKey = "orvane-first-load";

bool take_first_load(WebKitWebView* view) {
  bool first = g_object_get_data(G_OBJECT(view), kFirstLoadKey) != nullptr;
  if (first) g_object_set_data(G_OBJECT(view), kFirstLoadKey, nullptr);
  return first;
}

NavigationCause cause_of(WebKitNavigationAction* action) {
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationCause::LinkClicked;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      return NavigationCause::FormSubmitted;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationCause::BackForward;
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationCause::Reload;
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationCause::FormResubmitted;
    case WEBKIT_NAVIGATION_TYPE_OTHER:
      break;
  }
  return NavigationCause::Other;
}

gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* policies = static_cast<Policies*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Only here does WebKit say which frame loads: the main frame of an app window never shows a
    // document from outside the app, whatever started the navigation.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    const char* url = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
    std::string target = url ? url : "";
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) {
      // A frame's document: never a page of the app, whoever navigated the frame there.
      if (decide_subframe_document(target) == NavigationVerdict::Allow) return FALSE;
      spdlog::warn("a frame's navigation to the app was refused");
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    NavigationVerdict verdict = decide_main_frame_document(pages_of(view), target);
    if (verdict == NavigationVerdict::Allow) return FALSE;
    webkit_policy_decision_ignore(decision);
    if (verdict == NavigationVerdict::OpenExternally) open_externally(*policies, target);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  const bool first_load = take_first_load(view);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string target = url ? url : "";
  guint modifiers = webkit_navigation_action_get_modifiers(action);
  LinkClick click;
  click.link_clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  click.new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  click.button = webkit_navigation_action_get_mouse_button(action);
  click.ctrl = (modifiers & GDK_CONTROL_MASK) != 0;
  click.shift = (modifiers & GDK_SHIFT_MASK) != 0;
  click.alt = (modifiers & GDK_MOD1_MASK) != 0;
  click.meta = (modifiers & (GDK_SUPER_MASK | GDK_META_MASK)) != 0;
  click.url = target;
  NavigationVerdict verdict = decide_navigation(pages_of(view), click);
  if (verdict == NavigationVerdict::Allow && is_app_url(target)) {
    // Any frame of the window may be the one navigating: only the main frame's own moves reach the app.
    const char* shown = webkit_web_view_get_uri(view);
    verdict = decide_app_page_navigation({.cause = cause_of(action),
                                          .redirect = webkit_navigation_action_is_redirect(action) != FALSE,
                                          .first_load = first_load,
                                          .url = target,
                                          .shown_url = shown ? shown : ""});
  }
  if (verdict == NavigationVerdict::Allow) return FALSE;
  if (is_app_url(target)) spdlog::warn("a navigation to the app that its window did not make was refused");
  webkit_policy_decision_ignore(decision);
  if (verdict == NavigationVerdict::OpenExternally) open_externally(*policies, target);
  return TRUE;
}

struct ScriptDialogHook {
  WebKitScriptDialog* dialog;
  bool confirm;
  bool closed = false;
  void close(bool confirmed) {
    if (closed) return;
    closed = true;
    if (confirm) webkit_script_dialog_confirm_set_confirmed(dialog, confirmed ? TRUE : FALSE);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  }
};

gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  GtkWidget* message = gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT,
                                              confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                              confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                              webkit_script_dialog_get_message(dialog));
  if (parent) gtk_window_set_title(GTK_WINDOW(message), gtk_window_get_title(parent));
  gtk_dialog_set_default_response(GTK_DIALOG(message), GTK_RESPONSE_OK);
  auto* hook = new ScriptDialogHook{webkit_script_dialog_ref(dialog), confirm};
  g_signal_connect(message, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     static_cast<ScriptDialogHook*>(data)->close(response == GTK_RESPONSE_OK);
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   hook);
  g_signal_connect_data(message, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                          static_cast<ScriptDialogHook*>(data)->close(false);
                        }),
                        hook, [](gpointer data, GClosure*) { delete static_cast<ScriptDialogHook*>(data); },
                        static_cast<GConnectFlags>(0));
  gtk_window_set_modal(GTK_WINDOW(message), TRUE);
  gtk_widget_show(message);
  return TRUE;
}

}  // namespace

void install_page_policies(App& app, PagePolicies options) {
  App::Impl* impl = current_app();
  if (impl == nullptr || impl->self != &app) {
    spdlog::error("page policies: the app is not the running one");
    return;
  }
  // Lives as long as the process: the web views that use it may outlive any one owner.
  auto* policies = new Policies{std::move(options)};
  impl->view_hooks.push_back([policies](WindowEntry& entry) {
    WebKitSettings* settings = webkit_web_view_get_settings(entry.view.get());
    webkit_settings_set_enable_media_stream(settings, TRUE);
    if (policies->options.mock_capture_devices) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
    g_object_set_data(G_OBJECT(entry.view.get()), kFirstLoadKey, GINT_TO_POINTER(1));
    g_signal_connect(entry.view.get(), "permission-request", G_CALLBACK(on_permission_request), policies);
    g_signal_connect(entry.view.get(), "decide-policy", G_CALLBACK(on_decide_policy), policies);
    g_signal_connect(entry.view.get(), "script-dialog", G_CALLBACK(on_script_dialog), policies);
  });
}

}  // namespace orvane::shell::desktop
