function sampleLabel(text) { return sampleShared.prefix + ": " + text; }
