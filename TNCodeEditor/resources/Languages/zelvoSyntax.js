// Token rules of the template language, as the body of a function that returns a Monarch definition.
// Five kinds: zelvoCommand, zelvoCondition, zelvoVariable, zelvoParameter, zelvoText. A tag's braces take the
// kind of the tag; blanks and operators inside a tag have no kind of their own.
var name = /[A-Za-z_]\w*(?:(?:\.|::)\w+)*/;

// Rules shared by every tag, in the order the language's token kinds are told apart.
function tagBody(closing) {
    return [
        [/\}\}/, { token: closing, next: '@pop' }],
        [/"(?:[^"\\]|\\.)*"?|'(?:[^'\\]|\\.)*'?/, 'zelvoParameter'],
        [/\d+(?:\.\d+)?/, 'zelvoParameter'],
        [/[=!<>]=|&&|\|\||<<|>>/, ''],
        [/[A-Za-z_]\w*(?:(?:\.|::)\w+)*(?=\+?=(?!=))/, 'zelvoParameter'],
        [/\+?=(?!=)(?:[A-Za-z_]\w*(?:(?:\.|::)\w+)*)?/, 'zelvoParameter'],
        [/@\w+/, 'zelvoCondition'],
        [/(\|)(\s*)([A-Za-z_]\w*)/, ['zelvoCommand', '', 'zelvoCommand']],
        [name, 'zelvoVariable'],
        [/\s+/, ''],
        [/[^\s\w]/, '']
    ];
}

return {
    defaultToken: '',
    tokenPostfix: '',
    tokenizer: {
        root: [
            [/\\\{\{/, 'zelvoText'],
            [/\{\{\s*\/if\s*\}\}/, 'zelvoCondition'],
            [/\{\{\s*(?:#if|else\s+if|else)\b/, { token: 'zelvoCondition', next: '@conditionTag' }],
            [/\{\{\s*#each\b/, { token: 'zelvoCommand', next: '@eachTag' }],
            [/\{\{\s*[#\/][A-Za-z_]\w*/, { token: 'zelvoCommand', next: '@commandTag' }],
            [/\{\{\s*>\s*[A-Za-z_][\w-]*/, { token: 'zelvoCommand', next: '@commandTag' }],
            [/\{\{\s*>/, { token: 'zelvoCommand', next: '@commandTag' }],
            [/\{\{/, { token: 'zelvoVariable', next: '@valueTag' }],
            [/[^{\\]+/, 'zelvoText'],
            [/[{\\]/, 'zelvoText']
        ],
        conditionTag: tagBody('zelvoCondition'),
        commandTag: tagBody('zelvoCommand'),
        eachTag: [[/\bin\b/, 'zelvoCommand']].concat(tagBody('zelvoCommand')),
        valueTag: tagBody('zelvoVariable')
    }
};
