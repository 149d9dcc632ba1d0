#pragma once
// A recording stand-in for the window system: it keeps what the core shows and asks,
// answers message boxes from a script, and reports size-box writes back to the cycle as
// the real size box does.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/design_cycle.h"
#include "app/platform.h"
#include "document/commands.h"

struct RecordedBox {
    MessageOwner owner;
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
};

class FakePlatform : public Platform {
public:
    DesignCycle* cycle = nullptr;  // receives the size-box notifications
    std::vector<std::string> log;  // everything in order: "beep", "box:<text>", "busy:1", ...
    std::vector<RecordedBox> boxes;
    std::deque<MessageAnswer> answers;  // scripted answers; an empty script presses the first button
    std::string sizeBox;
    bool dialogOpen = false;
    std::map<BandField, std::string> fields;
    std::string listing;  // the coefficient window's text
    std::string mainTitle, coefficientTitle;
    std::optional<std::pair<std::string, std::string>> dialogChoice;  // the save dialog's answer; none = Cancel
    std::optional<std::string> designChoice;                          // the design file dialogs' answer; none = Cancel
    std::vector<PixelRect> rects;
    int busyDepth = 0;
    int sizeBoxNotifications = 0;
    int cancelAt = 0;                   // cancelRequested answers yes from its cancelAt-th call on; 0: never
    int cancelChecks = 0;               // calls of cancelRequested so far
    std::vector<std::string> progress;  // the title area's progress texts, one per cancel check

    MessageAnswer messageBox(MessageOwner owner, std::string_view text, std::string_view caption, MessageIcon icon,
                             MessageButtons buttons) override
    {
        boxes.push_back({owner, std::string(text), std::string(caption), icon, buttons});
        log.push_back("box:" + std::string(text));
        if (!answers.empty()) {
            const MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
    void beep() override { log.push_back("beep"); }
    void setBusyCursor(bool busy) override
    {
        busyDepth += busy ? 1 : -1;
        log.push_back(busy ? "busy:on" : "busy:off");
    }
    std::string sizeBoxText() override { return sizeBox; }
    void setSizeBoxText(std::string_view text) override
    {
        sizeBox = std::string(text);
        log.push_back("size:" + sizeBox);
        typeSizeBox();
    }
    bool bandDialogOpen() override { return dialogOpen; }
    std::string bandFieldText(BandField f) override { return fields[f]; }
    void setBandFieldText(BandField f, std::string_view text) override { fields[f] = std::string(text); }
    void bandDialogLayoutChanged() override { log.push_back("dialog-layout"); }
    void invalidate(WindowArea area) override
    {
        static const char* names[] = {"plot", "info", "title", "whole"};
        log.push_back(std::string("invalidate:") + names[static_cast<int>(area)]);
    }
    void invalidateRect(PixelRect r) override
    {
        log.push_back("rect:" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                      "," + std::to_string(r.bottom));
        rects.push_back(r);
    }
    void repaintNow() override { log.push_back("repaint"); }
    void showListing(std::string_view text) override
    {
        listing = std::string(text);
        log.push_back("listing");
    }
    void clearCoefficientWindow() override
    {
        listing.clear();
        log.push_back("clear-listing");
    }
    std::string coefficientWindowText() override { return listing; }
    void setMainWindowTitle(std::string_view title) override { mainTitle = std::string(title); }
    void setCoefficientWindowTitle(std::string_view title) override { coefficientTitle = std::string(title); }
    bool saveFileDialog(std::string& path, std::string& title) override
    {
        log.push_back("save-dialog:" + path);
        if (!dialogChoice) return false;
        path = dialogChoice->first;
        title = dialogChoice->second;
        return true;
    }

    bool openDesignFileDialog(std::string& path) override { return designDialog("open-design:", path); }
    bool saveDesignFileDialog(std::string& path) override { return designDialog("save-design:", path); }
    bool designDialog(const char* name, std::string& path)
    {
        log.push_back(name + path);
        if (!designChoice) return false;
        path = *designChoice;
        return true;
    }

    bool cancelRequested() override
    {
        ++cancelChecks;
        if (cycle) progress.push_back(cycle->document().progressText);
        return cancelAt > 0 && cancelChecks >= cancelAt;
    }

    // The user types into the size box (or it gains or loses the focus): a notification.
    void typeSizeBox()
    {
        ++sizeBoxNotifications;
        if (cycle) cycle->send(CmdSizeBoxNotify);
    }
    void typeSizeBox(const std::string& text)
    {
        sizeBox = text;
        typeSizeBox();
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const RecordedBox& b : boxes) texts.push_back(b.text);
        return texts;
    }
    void clear()
    {
        log.clear();
        boxes.clear();
        rects.clear();
        sizeBoxNotifications = 0;
    }
};
