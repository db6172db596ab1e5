(function() {


var zelvoLightTheme = {
    base: 'vs',
    inherit: true,
    rules: [
        { token: 'zelvoCommand', foreground: '#d83f66' },
        { token: 'zelvoCondition', foreground: '#d83f66' },
        { token: 'zelvoVariable', foreground: '#468de1' },
        { token: 'zelvoParameter', foreground: '#5c98af' },
        { token: 'zelvoText', foreground: '#a86c6f' }
    ],
    colors: {
        'editor.background': '#ffffff',
        'editor.foreground': '#000000'
    }
}

var zelvoDarkTheme = {
    base: 'vs-dark',
    inherit: true,
    rules: [
        { token: 'zelvoCommand', foreground: '#f99398' },
        { token: 'zelvoCondition', foreground: '#f99398' },
        { token: 'zelvoVariable', foreground: '#4ca9f2' },
        { token: 'zelvoParameter', foreground: '#73a9c4' },
        { token: 'zelvoText', foreground: '#c2a684' }
    ],
    colors: {
        'editor.background': '#1e1e1e',
        'editor.foreground': '#d4d4d4'
    }
}

monaco.editor.defineTheme('zelvoDarkTheme', zelvoDarkTheme);
monaco.editor.defineTheme('zelvoLightTheme', zelvoLightTheme);

window.editor.create({value: atob(''), automaticLayout: true, theme: "zelvoLightTheme", minimap: { enabled: false }, scrollbar: { vertical: "hidden" }, cursorSmoothCaretAnimation: true, cursorBlinking: "phase", fontSize: 16});

var meta = document.createElement('meta');
meta.setAttribute('name', 'viewport');
meta.setAttribute('content', 'width=device-width');

document.getElementsByTagName('head')[0].appendChild(meta);
        
        
return true;
})();