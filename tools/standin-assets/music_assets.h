#pragma once

#include "resources/archive_writer.h"

// The five music tracks, short tunes of our own encoded as Ogg Vorbis.
bool AddMusicTracks(ArchiveWriter& archive);
