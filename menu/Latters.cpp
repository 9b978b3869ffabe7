/*
 * Takes the text away from its element at start, then gives it back one UTF-8 character at a time
 * from a routine. The routine works on the saved copy, so that copy must be made before the
 * element is cleared.
 */
#include "menu/Latters.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/registry.h"

ENGINE_COMPONENT(Latters, "Latters") {
    t.field("tic", &Latters::tic).doc("tick clip played for each letter");
    t.field("letterPause", &Latters::letterPause).doc("seconds between letters");
}

namespace {

// Bytes of the UTF-8 character that starts with `lead`, so a letter is never split mid-character.
size_t char_length(unsigned char lead) {
    // Tested from the highest lead byte down: 0xE2 falls past the first test and gives 3, 0xC3
    // gives 2. A stray continuation byte such as 0x82 gives 1, so the caller still advances.
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    if (lead >= 0xC0) return 2;
    return 1;
}

}  // namespace

void Latters::start() {
    textComp = get_component<engine::Text>();
    if (!textComp) {
        engine::log_error("Latters on '" + object().path() + "' has no text element to type out");
        return;
    }
    message = textComp->text;
    textComp->text = "";
    tictic = get_component<engine::AudioSource>();
    start_routine(type_text());
}

engine::Routine Latters::type_text() {
    for (size_t i = 0; i < message.size();) {
        // The cap keeps a character cut off at the end of the text from pushing the index past it.
        const size_t n = std::min(char_length(static_cast<unsigned char>(message[i])), message.size() - i);
        if (textComp) textComp->text += message.substr(i, n);
        if (tictic && tic) tictic->play_one_shot(tic, 1.0f);
        i += n;
        co_await engine::seconds(letterPause);
    }
}
