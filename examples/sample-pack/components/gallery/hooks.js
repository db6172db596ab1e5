// Runs before every render of the element: the caption gets the pack's shared prefix.
exports.transformHook = function (tn) {
    tn.setProps({ caption: sampleLabel(tn.props.caption || "Gallery") });
};
