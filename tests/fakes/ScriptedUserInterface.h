#pragma once
#include "ui/UserInterface.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ondrelle::fakes {

/// Records every alert (message and informative text) and answers from queues. With an empty
/// queue an alert answers OK, a choice the first button, a panel and a sheet are cancelled.
class ScriptedUserInterface final : public UserInterface {
public:
    struct Alert {
        std::string kind; ///< "alert1", "alert" or "choose"
        std::string message;
        std::string info;
        std::vector<std::string> buttons;
    };

    std::vector<Alert> alerts;
    std::deque<bool> alertAnswers;
    std::deque<int> chooseAnswers;
    std::deque<std::optional<PanelResult>> panelAnswers;
    std::vector<PanelOptions> panels;
    /// Each entry answers one sheet: it may fill the sheet's fields, and returns OK or Cancel.
    std::deque<std::function<bool(SheetPresenter&)>> sheetAnswers;
    std::vector<std::string> sheets;

    void alert1(const std::string& message, const std::string& info) override {
        alerts.push_back({"alert1", message, info, {}});
    }
    bool alert(const std::string& message, const std::string& info) override {
        alerts.push_back({"alert", message, info, {}});
        if (alertAnswers.empty()) return true;
        bool a = alertAnswers.front();
        alertAnswers.pop_front();
        return a;
    }
    int choose(const std::string& message, const std::string& info,
               const std::vector<std::string>& buttons) override {
        alerts.push_back({"choose", message, info, buttons});
        if (chooseAnswers.empty()) return 0;
        int a = chooseAnswers.front();
        chooseAnswers.pop_front();
        return a;
    }
    std::optional<PanelResult> openPanel(const PanelOptions& o) override { return panel(o); }
    std::optional<PanelResult> savePanel(const PanelOptions& o) override { return panel(o); }
    std::optional<PanelResult> folderPanel(const PanelOptions& o) override { return panel(o); }
    bool runSheet(SheetPresenter& sheet) override {
        sheets.push_back(sheet.sheetKind());
        if (sheetAnswers.empty()) return false;
        auto answer = std::move(sheetAnswers.front());
        sheetAnswers.pop_front();
        return answer(sheet);
    }

    [[nodiscard]] std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& a : alerts)
            m.push_back(a.message);
        return m;
    }

private:
    std::optional<PanelResult> panel(const PanelOptions& o) {
        panels.push_back(o);
        if (panelAnswers.empty()) return std::nullopt;
        auto a = panelAnswers.front();
        panelAnswers.pop_front();
        return a;
    }
};

} // namespace ondrelle::fakes
