#include "platform/gtk/paste_pictures.hpp"

#include <gdk/gdkkeysyms.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gtk/gobject_ptr.hpp"
#include "platform/pasted_pictures.hpp"

namespace nuvik::platform::gtk {
namespace {

constexpr const char* kHandlingKey = "nuvik-paste-pictures";

// One paste, from the request for the clipboard's targets to the picture handed over.
struct PasteRead {
  GObjectPtr<WebKitWebView> view;
  std::shared_ptr<PastePictures> handling;
  bool paste_text_otherwise = false;  // the view's own paste did not run
};

std::shared_ptr<PastePictures>* handling_of(WebKitWebView* view) {
  return static_cast<std::shared_ptr<PastePictures>*>(
      g_object_get_data(G_OBJECT(view), kHandlingKey));
}

void hand_over(const PasteRead& read, const std::string& type, const guchar* data, gsize size) {
  if (data == nullptr || size == 0 || size > kMaxPastedPictureBytes ||
      !read.handling->page_takes_pictures()) {
    return;
  }
  GCharPtr base64(g_base64_encode(data, size));
  read.handling->hand_to_page(type, base64.get());
}

void on_contents(GtkClipboard* /*clipboard*/, GtkSelectionData* selection, gpointer data) {
  std::unique_ptr<PasteRead> read(static_cast<PasteRead*>(data));
  GCharPtr type(gdk_atom_name(gtk_selection_data_get_target(selection)));
  const gint length = gtk_selection_data_get_length(selection);
  if (length > 0) {
    hand_over(*read, type.get(), gtk_selection_data_get_data(selection),
              static_cast<gsize>(length));
  }
}

// A picture of a type that pages may not show as it is: the toolkit decodes it, and the page
// gets it as PNG.
void on_image(GtkClipboard* /*clipboard*/, GdkPixbuf* pixbuf, gpointer data) {
  std::unique_ptr<PasteRead> read(static_cast<PasteRead*>(data));
  if (pixbuf == nullptr) {
    return;
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  if (gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr)) {
    GCharPtr png(buffer);
    hand_over(*read, "image/png", reinterpret_cast<const guchar*>(png.get()), size);
  }
}

void on_targets(GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer data) {
  std::unique_ptr<PasteRead> read(static_cast<PasteRead*>(data));
  std::vector<std::string> targets;
  for (gint i = 0; atoms != nullptr && i < count; ++i) {
    GCharPtr name(gdk_atom_name(atoms[i]));
    targets.emplace_back(name.get());
  }
  if (auto target = picture_target(targets)) {
    gtk_clipboard_request_contents(clipboard, gdk_atom_intern(target->c_str(), FALSE), on_contents,
                                   read.release());
  } else if (offers_picture(targets)) {
    gtk_clipboard_request_image(clipboard, on_image, read.release());
  } else if (read->paste_text_otherwise) {
    webkit_web_view_execute_editing_command(read->view.get(), WEBKIT_EDITING_COMMAND_PASTE);
  }
}

void read_clipboard(WebKitWebView* view, const std::shared_ptr<PastePictures>& handling,
                    bool paste_text_otherwise) {
  auto read = std::make_unique<PasteRead>(PasteRead{retain(view), handling, paste_text_otherwise});
  GtkClipboard* clipboard =
      gtk_widget_get_clipboard(GTK_WIDGET(view), gdk_atom_intern_static_string("CLIPBOARD"));
  gtk_clipboard_request_targets(clipboard, on_targets, read.release());
}

bool is_paste_key(const GdkEventKey* event) {
  const guint modifiers =
      event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_SUPER_MASK);
  const bool control_v =
      modifiers == GDK_CONTROL_MASK && (event->keyval == GDK_KEY_v || event->keyval == GDK_KEY_V);
  const bool shift_insert = modifiers == GDK_SHIFT_MASK &&
                            (event->keyval == GDK_KEY_Insert || event->keyval == GDK_KEY_KP_Insert);
  return control_v || shift_insert;
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer /*data*/) {
  auto* view = WEBKIT_WEB_VIEW(widget);
  std::shared_ptr<PastePictures>* handling = handling_of(view);
  if (handling == nullptr || !is_paste_key(event) || !(*handling)->page_takes_pictures()) {
    return FALSE;
  }
  read_clipboard(view, *handling, true);
  return TRUE;
}

struct MenuPaste {
  GObjectPtr<WebKitWebView> view;
};

void on_menu_paste(GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer data) {
  WebKitWebView* view = static_cast<MenuPaste*>(data)->view.get();
  if (std::shared_ptr<PastePictures>* handling = handling_of(view);
      handling != nullptr && (*handling)->page_takes_pictures()) {
    read_clipboard(view, *handling, false);
  }
}

}  // namespace

void take_pasted_pictures(WebKitWebView* view, PastePictures handling) {
  g_object_set_data_full(
      G_OBJECT(view), kHandlingKey,
      new std::shared_ptr<PastePictures>(std::make_shared<PastePictures>(std::move(handling))),
      [](gpointer data) { delete static_cast<std::shared_ptr<PastePictures>*>(data); });
  g_signal_connect(view, "key-press-event", G_CALLBACK(on_key_press), nullptr);
}

void hand_pictures_on_menu_paste(WebKitWebView* view, WebKitContextMenuItem* paste) {
  GAction* action = webkit_context_menu_item_get_gaction(paste);
  if (handling_of(view) == nullptr || action == nullptr || !G_IS_SIMPLE_ACTION(action)) {
    return;
  }
  g_signal_connect_data(
      action, "activate", G_CALLBACK(on_menu_paste), new MenuPaste{retain(view)},
      [](gpointer data, GClosure*) { delete static_cast<MenuPaste*>(data); }, GConnectFlags{});
}

}  // namespace nuvik::platform::gtk
