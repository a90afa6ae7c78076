#pragma once

#include <map>
#include <string>
#include <vector>

namespace zl {

class TSynthesizerZL2650;

// The synthesizer dialog's contents by control name: edit texts and the
// states of the check boxes and DAC-mode radio buttons.
struct TSynthesizerForm {
    std::map<std::string, std::string> Texts;
    std::map<std::string, bool> Checks;
};

// One edit of the dialog: its name and its caption.
struct TSynthesizerEdit {
    const char* name;
    const char* caption;
};

// Every setting shown in its control.
TSynthesizerForm SynthesizerFormOf(const TSynthesizerZL2650& synth);

// The dialog closed with OK: every control is read into a copy of the
// settings first. A control whose text is no number (or not finite) is
// named in the result and nothing changes. Otherwise the copy becomes the
// settings, which are validated and applied (the sweep is replanned); the
// result is empty. Bit fields take '1' as set and any other character as
// clear, only within their own bits; integers saturate.
std::string ApplySynthesizerForm(const TSynthesizerForm& form, TSynthesizerZL2650& synth);

// The names of the DAC-mode radio buttons, in the order of the modes.
const std::vector<std::string>& DacModeRadioNames();

} // namespace zl
