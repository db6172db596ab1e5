window.sampleShared = { loaded: true };
