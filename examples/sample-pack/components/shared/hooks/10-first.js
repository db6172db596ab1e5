const sampleShared = { prefix: "sample" };
