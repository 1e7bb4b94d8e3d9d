#pragma once

#include <memory>

// The host-replaceable hooks that the client's configuration carries. Their
// interfaces belong to the view, theme, message-list and voice subsystems;
// the client only stores and hands on these pointers and never calls through
// them, so incomplete types are enough here. A shared_ptr built by the host
// from the complete type destroys it correctly wherever it is released.
namespace Orivex {

class OrivexViewProviding;
class OrivexImageProviding;
class OrivexThemeManaging;
class OrivexCopying;
class OrivexReadbackHandler;
class OrivexSpeechTranscriber;

using OrivexViewProvidingPtr = std::shared_ptr<OrivexViewProviding>;
using OrivexImageProvidingPtr = std::shared_ptr<OrivexImageProviding>;
using OrivexThemeManagingPtr = std::shared_ptr<OrivexThemeManaging>;
using OrivexCopyingPtr = std::shared_ptr<OrivexCopying>;
using OrivexReadbackHandlerPtr = std::shared_ptr<OrivexReadbackHandler>;
using OrivexSpeechTranscriberPtr = std::shared_ptr<OrivexSpeechTranscriber>;

} // namespace Orivex
