#pragma once

#include "shell/XmlReader.h"

#include <optional>
#include <string>

// Reading the settings document: the binary envelope and the XML text inside.
namespace brantix::settings
{
// Every byte that does not start a valid UTF-8 sequence becomes U+FFFD;
// well-formed sequences are copied as they are. Carried values end up in the
// framework's strings, which trust their encoding.
std::string sanitisedUtf8 (const unsigned char* text, size_t size);

// The envelope that the framework's copyXmlToBinary writes: magic number,
// length, text. Nothing if the data is not such an envelope or its text is
// not a well-formed document.
std::optional<Element> readSettingsEnvelope (const void* data, int sizeInBytes);
} // namespace brantix::settings
