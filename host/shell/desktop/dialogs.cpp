// The dialog plug-in: native message, question, open and save dialogs over the calling window.
// Each command runs as a task that waits for the user; the dialog itself lives on the main thread.

#include <future>

#include <spdlog/spdlog.h>

#include "shell/desktop/desktop.hpp"
#include "shell/desktop/save_name.hpp"
#include "shell/internal.hpp"
#include "shell/plugins.hpp"

namespace orvane::shell::desktop {

namespace {

// One answer, given once: by the dialog's response, or by its destruction without one (the window
// under it closed, the app is ending).
class Pending {
 public:
  // May be called once per object, since a promise hands out its future a single time.
  std::future<Answer> future() { return m_promise.get_future(); }
  // The first answer wins. After a normal response the dialog is destroyed, which calls this again
  // with the fallback answer; without the flag that second set_value would throw.
  void finish(Answer answer) {
    if (m_done) return;
    m_done = true;
    m_promise.set_value(std::move(answer));
  }

 private:
  std::promise<Answer> m_promise;
  bool m_done = false;  // main thread only
};

// Posts `show` to the main thread and waits for its answer.
Answer on_main_and_wait(std::function<void(std::shared_ptr<Pending>)> show) {
  // Shared ownership is needed because the signal handlers of the dialog keep using the object
  // after `show` has returned on the main thread.
  auto pending = std::make_shared<Pending>();
  auto answer = pending->future();
  App::post([pending, show = std::move(show)] { show(pending); });
  // Blocks the calling thread until the dialog is answered or destroyed. It must not run on the
  // main thread, which has to stay free to run `show` and deliver the dialog's signals.
  return answer.get();
}

// Resolved on the main thread when the dialog is built, not when the command arrives, because the
// window may have closed in between. Null is a valid result: GTK then shows the dialog without a
// parent.
GtkWindow* parent_of(const std::string& label) {
  App::Impl* impl = current_app();
  if (impl == nullptr) return nullptr;
  WindowEntry* entry = impl->find(label);
  return entry ? entry->window : nullptr;
}

// A missing key and a value of another type both read as an empty string, so a malformed option
// from the page is ignored instead of failing the command.
std::string optional_text(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts; the string "true" or the number 1 reads as false.
bool optional_flag(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

// Connects the response and the destruction of `dialog` to `pending`; `read` turns a response into
// the answer (the dialog is still alive while it runs).
void finish_on_response(GtkWidget* dialog, std::shared_ptr<Pending> pending, std::function<Answer(int)> read,
                        Answer on_destroy) {
  struct Hook {
    std::shared_ptr<Pending> pending;
    std::function<Answer(int)> read;
    Answer on_destroy;
  };
  // Both handlers share this one object. Only the "destroy" connection is given a function that
  // deletes it, so it is freed once, when that connection goes away.
  auto* hook = new Hook{std::move(pending), std::move(read), std::move(on_destroy)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     auto* h = static_cast<Hook*>(data);
                     // The answer has to be read before the destroy call, while the widgets still
                     // hold their state. Destroying the dialog can free `h`, so nothing may use it
                     // after that.
                     h->pending->finish(h->read(response));
                     gtk_widget_destroy(GTK_WIDGET(d));
                   }),
                   hook);
  g_signal_connect_data(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                          auto* h = static_cast<Hook*>(data);
                          // Has an effect only when no response came first, for example when the
                          // parent window took the dialog down with it.
                          h->pending->finish(h->on_destroy);
                        }),
                        hook, [](gpointer data, GClosure*) { delete static_cast<Hook*>(data); },
                        static_cast<GConnectFlags>(0));
}

enum class Buttons { Ok, YesNo, OkCancel };

// Builds the dialog on the main thread and returns its result: null for an Ok dialog however it
// ends, otherwise true or false. The lambda copies its arguments because it runs on another
// thread.
Answer message_dialog(const std::string& label, std::string title, std::string message, std::string kind,
                      Buttons buttons) {
  return on_main_and_wait([=](std::shared_ptr<Pending> pending) {
    GtkMessageType type = GTK_MESSAGE_INFO;
    // An unknown kind keeps the info type.
    if (kind == "warning") type = GTK_MESSAGE_WARNING;
    if (kind == "error") type = GTK_MESSAGE_ERROR;
    // Placed after the kind checks so that it overrides them: a dialog that asks for a choice is
    // always shown as a question.
    if (buttons != Buttons::Ok) type = GTK_MESSAGE_QUESTION;
    GtkButtonsType gtk_buttons = buttons == Buttons::Ok       ? GTK_BUTTONS_OK
                                 : buttons == Buttons::YesNo ? GTK_BUTTONS_YES_NO
                                                              : GTK_BUTTONS_OK_CANCEL;
    // The page's text is an argument of the format, never the format itself.
    GtkWidget* dialog = gtk_message_dialog_new(parent_of(label), GTK_DIALOG_DESTROY_WITH_PARENT, type, gtk_buttons,
                                               "%s", message.c_str());
    if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    // Enter answers yes/OK; Escape or closing the dialog answers no.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog),
                                    buttons == Buttons::YesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
    // The answer for a dialog destroyed without a response; it matches what dismissing the dialog
    // gives.
    Answer cancelled = buttons == Buttons::Ok ? Answer(Json(nullptr)) : Answer(Json(false));
    finish_on_response(
        dialog, pending,
        [buttons](int response) -> Answer {
          if (buttons == Buttons::Ok) return Json(nullptr);
          // One test serves both button sets: YesNo can send YES and OkCancel can send OK. No,
          // Cancel and the response GTK sends when the dialog is closed all become false.
          return Json(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK);
        },
        cancelled);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // Returns at once rather than running a nested loop; the answer arrives later through the
    // connected signals.
    gtk_widget_show(dialog);
  });
}

// Turns each filter object from the page into a GTK filter. Entries of the wrong type are skipped
// one by one, so a bad entry does not discard the others.
void add_filters(GtkFileChooser* chooser, const Json& options) {
  auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return;
  for (const auto& f : *filters) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, optional_text(f, "name").c_str());
    auto extensions = f.find("extensions");
    if (extensions != f.end() && extensions->is_array()) {
      for (const auto& e : *extensions) {
        if (!e.is_string()) continue;
        std::string pattern = "*";
        std::string ext = e.get<std::string>();
        // The extension "*" stays the bare pattern "*", which also matches names without a dot.
        // "mp4" becomes "*.[mM][pP]4".
        if (ext != "*") {
          pattern += ".";
          // File name patterns are case-sensitive; match both cases of each letter.
          for (char c : ext) {
            if (g_ascii_isalpha(c)) {
              pattern += '[';
              pattern += g_ascii_tolower(c);
              pattern += g_ascii_toupper(c);
              pattern += ']';
            } else if (c == '[' || c == ']' || c == '*' || c == '?') {
              // A wildcard character inside an extension is replaced by "?", which matches any
              // single character, so it cannot open a character class or match a longer run: "a[b"
              // gives "*.[aA]?[bB]".
              pattern += '?';
            } else {
              pattern += c;
            }
          }
        }
        gtk_file_filter_add_pattern(filter, pattern.c_str());
      }
    }
    // The chooser takes over the floating reference, so the filter is not released here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// GLib returns null for a file without a local path; the caller sees that as an empty string and
// skips it.
std::string file_path(GFile* file) {
  g_autofree char* path = g_file_get_path(file);
  return path ? path : "";
}

// Serves both commands. It returns null when nothing was chosen, an array of paths when `multiple`
// applies, and a single string otherwise.
Answer file_dialog(const std::string& label, const Json& options, bool save, const PathChosen& on_chosen) {
  return on_main_and_wait([=](std::shared_ptr<Pending> pending) {
    // Saving always names one file, so both flags are ignored there even if the page sets them.
    bool directory = !save && optional_flag(options, "directory");
    bool multiple = !save && optional_flag(options, "multiple");
    GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                  : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = optional_text(options, "title");
    GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), parent_of(label), action, "_Cancel",
                                                    GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open",
                                                    GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple ? TRUE : FALSE);
    // Restricts the choice to local files, since the result is handed back as file system paths.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // An absolute path is used for both kinds of dialog; a relative one matters only when saving
    // and is ignored when opening.
    std::string default_path = optional_text(options, "defaultPath");
    if (!default_path.empty()) {
      if (g_path_is_absolute(default_path.c_str())) {
        g_autoptr(GFile) file = g_file_new_for_path(default_path.c_str());
        if (save) {
          // Saving splits the path: "/home/u/a.txt" opens the folder "/home/u" with "a.txt" filled
          // in. The root has no parent, so the folder is then left alone.
          if (g_autoptr(GFile) folder = g_file_get_parent(file)) {
            gtk_file_chooser_set_current_folder_file(chooser, folder, nullptr);
          }
          g_autofree char* name = g_file_get_basename(file);
          gtk_file_chooser_set_current_name(chooser, name);
        } else {
          // When opening, the whole path is taken as the folder to start in.
          gtk_file_chooser_set_current_folder_file(chooser, file, nullptr);
        }
      } else if (save) {
        // A bare name (a file another user sent): the chooser starts in the user's download folder, as
        // a browser's would, and the name never makes a hidden file or a way up.
        const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
        // The lookup gives null when no download folder is configured, and a configured one may
        // not exist; in both cases the chooser keeps its own starting folder.
        if (downloads && g_file_test(downloads, G_FILE_TEST_IS_DIR)) gtk_file_chooser_set_current_folder(chooser, downloads);
        gtk_file_chooser_set_current_name(chooser, save_dialog_name(default_path).c_str());
      }
    }
    add_filters(chooser, options);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    finish_on_response(
        dialog, pending,
        [chooser, label, multiple, on_chosen](int response) -> Answer {
          // `chooser` is a plain pointer to the dialog, valid here because the response handler
          // destroys the dialog only after this function returns. Cancelling and closing both end
          // in null.
          if (response != GTK_RESPONSE_ACCEPT) return Json(nullptr);
          std::vector<std::string> paths;
          g_autoslist(GFile) files = gtk_file_chooser_get_files(chooser);
          for (GSList* f = files; f; f = f->next) {
            std::string path = file_path(G_FILE(f->data));
            if (!path.empty()) paths.push_back(path);
          }
          // Also guards the front() call below, which needs at least one path.
          if (paths.empty()) return Json(nullptr);
          // The page may now read (and write) exactly these files.
          if (on_chosen) {
            // Runs before the answer is set, so by the time the page learns a path the callback
            // has already been told about it.
            for (const auto& path : paths) on_chosen(label, path);
          }
          // The shape follows the option, not the number chosen: with `multiple` set, one file
          // still comes back as an array of one.
          if (multiple) return Json(paths);
          return Json(paths.front());
        },
        Json(nullptr));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_widget_show(dialog);
  });
}

// Absent and null options both give the same empty object. It is static so that the returned
// reference stays valid after the call.
const Json& options_of(Invocation& inv) {
  const Json& raw = plugin_args(inv);
  static const Json empty = Json::object();
  auto it = raw.find("options");
  if (it == raw.end() || it->is_null()) return empty;
  return inv.args.record("options");
}

}  // namespace

Plugin dialog_plugin(PathChosen on_path_chosen) {
  return {"dialog", [on_path_chosen](App& app, CommandTable& table) {
            // Copied into the handlers below, so they need no reference to the app when they run
            // later.
            std::string product = app.context().info.product_name;
            table.define("plugin:dialog|message", Runs::Task, [product](Invocation& inv) {
              std::string message = inv.args.string("message");
              std::string title = inv.args.optional_string("title").value_or(product);
              std::string kind = inv.args.optional_string("kind").value_or("info");
              return message_dialog(inv.window_label, title, message, kind, Buttons::Ok);
            });
            // Ask and confirm differ only in their buttons. The "info" passed here has no visible
            // effect, because message_dialog turns any dialog with a choice into a question.
            table.define("plugin:dialog|ask", Runs::Task, [product](Invocation& inv) {
              std::string message = inv.args.string("message");
              std::string title = inv.args.optional_string("title").value_or(product);
              return message_dialog(inv.window_label, title, message, "info", Buttons::YesNo);
            });
            table.define("plugin:dialog|confirm", Runs::Task, [product](Invocation& inv) {
              std::string message = inv.args.string("message");
              std::string title = inv.args.optional_string("title").value_or(product);
              return message_dialog(inv.window_label, title, message, "info", Buttons::OkCancel);
            });
            // The options are copied into a local value, which file_dialog then copies again into
            // the lambda it posts.
            table.define("plugin:dialog|open", Runs::Task, [on_path_chosen](Invocation& inv) {
              Json options = options_of(inv);
              return file_dialog(inv.window_label, options, false, on_path_chosen);
            });
            table.define("plugin:dialog|save", Runs::Task, [on_path_chosen](Invocation& inv) {
              Json options = options_of(inv);
              return file_dialog(inv.window_label, options, true, on_path_chosen);
            });
          }};
}

}  // namespace orvane::shell::desktop
