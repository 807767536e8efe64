#include "support/line_sentences.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velmo
{
namespace
{

// A line's sentences as what each speaks of comes and goes: the line says the latest that still holds, back
// to the line's opening sentence, never one whose preview, edit or press has gone; back at the last outcome
// it says nothing, since that outcome was heard when it came.
TEST(SentencesWhileTrue, TheLineSaysTheLatestSentenceThatStillHolds)
{
    constexpr SentenceKind o = SentenceKind::outcome;
    constexpr SentenceKind p = SentenceKind::progress;
    constexpr SentenceKind s = SentenceKind::standing;
    const char* ready = "ADI preview ready. Review the contacts, then select Import reviewed contacts.";
    const char* checking = "Checking own.adi locally…";
    const char* underWay = "The ADI export is still under way.";
    struct Step {
        const char* tell;  // nothing: a condition changes, then the line settles
        SentenceKind kind; // of `tell`
        const char*
            subject;      // what `tell` speaks of (nothing: it always holds); or the condition that changes
        bool there;       // that condition, as it changes (when nothing is told)
        const char* says; // the line after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a preview cleared by another press: the outcome before it is not told again",
         {{"Loaded 3 local contacts.", o, nullptr, true, "Loaded 3 local contacts."},
          {checking, p, "check", true, checking},
          {ready, s, "preview", true, ready},
          {nullptr, o, "check", false, ready},
          {nullptr, o, "preview", false, ""}}},
        {"a press under way over the instruction, ended while the preview still shows",
         {{"Loaded 3 local contacts.", o, nullptr, true, "Loaded 3 local contacts."},
          {ready, s, "preview", true, ready},
          {underWay, p, "export", true, underWay},
          {nullptr, o, "export", false, ready}}},
        {"a press under way over the instruction, the preview gone before the press ends",
         {{"Loaded 3 local contacts.", o, nullptr, true, "Loaded 3 local contacts."},
          {ready, s, "preview", true, ready},
          {underWay, p, "export", true, underWay},
          {nullptr, o, "preview", false, underWay},
          {nullptr, o, "export", false, ""}}},
        {"an outcome ends what came before: nothing earlier comes back",
         {{ready, s, "preview", true, ready},
          {"Imported 1 ADI contact.", o, nullptr, true, "Imported 1 ADI contact."},
          {nullptr, o, "preview", false, "Imported 1 ADI contact."}}},
        {"a later sentence told while the earlier still holds stays the line's",
         {{"Loaded 3 local contacts.", o, nullptr, true, "Loaded 3 local contacts."},
          {underWay, p, "export", true, underWay},
          {checking, p, "check", true, checking},
          {nullptr, o, "export", false, checking},
          {nullptr, o, "check", false, ""}}},
        {"an edit ended without a sentence of its own: back to the opening sentence",
         {{"Editing K1ABC. No change has been saved yet.", s, "edit", true,
           "Editing K1ABC. No change has been saved yet."},
          {nullptr, o, "edit", false, "Contacts are stored on this Mac only."}}},
    };
    for (const Case& c : cases) {
        std::map<std::string, bool> there;
        SentencesWhileTrue line({QStringLiteral("Contacts are stored on this Mac only."), s});
        int step = 0;
        for (const Step& each : c.steps) {
            ++step;
            if (each.tell) {
                SentencesWhileTrue::Holds holds;
                if (each.subject) {
                    there[each.subject] = true;
                    holds = [&there, subject = std::string(each.subject)] { return there[subject]; };
                }
                line.tell({QString::fromUtf8(each.tell), each.kind}, holds);
            } else {
                there[each.subject] = each.there;
            }
            EXPECT_EQ(line.settle().text, QString::fromUtf8(each.says)) << c.name << ", step " << step;
        }
    }
}

} // namespace
} // namespace velmo
