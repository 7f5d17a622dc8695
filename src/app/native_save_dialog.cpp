#include "app/native_save_dialog.h"

#include <cstdlib>
#include <string>

// After our own headers: the X11 headers define macros such as Status and
// None.
#include <gtk/gtk.h>
#include <gdk/gdkx.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace app {

namespace {

// GTK is started once per process; a failed start is final.
struct GtkStart {
    bool tried = false;
    bool ok = false;
    std::string reason;
};

std::string no_display_reason() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (x11 != nullptr && *x11 != '\0') return std::string("cannot open display ") + x11;
    if (wayland != nullptr && *wayland != '\0')
        return std::string("cannot open display ") + wayland;
    return "no display (DISPLAY is not set)";
}

const GtkStart& start_gtk() {
    static GtkStart s;
    if (!s.tried) {
        s.tried = true;
        // GTK would otherwise switch the process to the user's locale, and a
        // decimal-comma locale would change how every number is printed.
        gtk_disable_setlocale();
        s.ok = gtk_init_check(nullptr, nullptr) != FALSE;
        if (!s.ok) s.reason = no_display_reason();
    }
    return s;
}

// Lets GTK finish what the dialog left queued (unmapping it above all) so the
// window underneath is uncovered before its next frame. Bounded: an idle
// source that keeps rescheduling itself must not hang the frame.
void drain_gtk_events() {
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
    gdk_display_flush(gdk_display_get_default());
}

// Marks the dialog as belonging to the program's window, so that a window
// manager keeps it above that window. The window is the current GLFW
// context's, when there is one on X11.
GdkWindow* attach_to_program_window(GtkWidget* dialog) {
    GdkDisplay* display = gtk_widget_get_display(dialog);
    if (!GDK_IS_X11_DISPLAY(display)) return nullptr;
    if (glfwGetCurrentContext() == nullptr) return nullptr;
    const Window xid = glfwGetX11Window(glfwGetCurrentContext());
    if (xid == 0) return nullptr;
    GdkWindow* parent = gdk_x11_window_foreign_new_for_display(display, xid);
    if (parent == nullptr) return nullptr;
    gtk_widget_realize(dialog);
    gdk_window_set_transient_for(gtk_widget_get_window(dialog), parent);
    return parent;
}

}  // namespace

SaveChoice native_save_dialog(const SaveRequest& request) {
    SaveChoice choice;
    const GtkStart& gtk = start_gtk();
    if (!gtk.ok) {
        choice.kind = SaveChoice::Kind::Unavailable;
        choice.reason = gtk.reason;
        return choice;
    }

    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        "Save File", nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel", GTK_RESPONSE_CANCEL,
        "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, request.proposed_name.c_str());
    GtkFileFilter* filter = gtk_file_filter_new();  // owned by the chooser
    gtk_file_filter_set_name(filter, request.filter_name.c_str());
    gtk_file_filter_add_pattern(filter, ("*." + request.extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    GdkWindow* parent = attach_to_program_window(dialog);

    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(chooser);
        if (path != nullptr) {
            choice.kind = SaveChoice::Kind::Chosen;
            choice.path = path;
            g_free(path);
        } else {
            choice.kind = SaveChoice::Kind::Unavailable;
            choice.reason = "the chosen location is not a local file";
        }
    }
    gtk_widget_destroy(dialog);
    if (parent != nullptr) g_object_unref(parent);
    drain_gtk_events();
    return choice;
}

}  // namespace app
