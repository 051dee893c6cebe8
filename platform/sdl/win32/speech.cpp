// Speech for --speak (speak = yes) on Windows: the screen's texts handed on
// at each key wait (sdl/speech.cpp) are said by the system's voice (SAPI),
// spoken while the game goes on, a newer text cutting an older one short.
// Where there is no voice, one line says so and the game plays silent.
#include "platform/common/door.h"
#include "platform/platform.h"
#include "platform/sdl/sdl.h"
#include "platform/win32/wide.h"

#include <string>
#include <windows.h>
// The voice's interface and class by their GUIDs, defined here.
#include <initguid.h>
#include <sapi.h>

namespace {
ISpVoice* voice = nullptr;
}  // namespace

void sdl_speechopen()
{
    void* made = nullptr;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (SUCCEEDED(com) || com == RPC_E_CHANGED_MODE)
        CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, IID_ISpVoice, &made);
    voice = static_cast<ISpVoice*>(made);
    if (!voice)
        pf_errorln((door.name + ": the system's voice cannot be had; playing without speech").c_str());
}

void sdl_say(const std::string& text)
{
    if (!voice)
        return;
    // What the player has not heard yet of the last screen gives way to
    // what the key just changed, as a screen reader's speech does; the text
    // is said as it is, never read as the voice's own markup.
    voice->Speak(pf_wide(text).c_str(), SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_NOT_XML, nullptr);
}
