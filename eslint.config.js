// Lint for the interface, the stand-in, the tools and the journeys: the recommended sets of ESLint,
// typescript-eslint and eslint-plugin-vue, with the few rules below set to what the code base agreed on.
import js from '@eslint/js'
import pluginVue from 'eslint-plugin-vue'
import globals from 'globals'
import tseslint from 'typescript-eslint'

const NO_TO_FIXED = "CallExpression[callee.property.name='toFixed']"
const NO_TO_FIXED_TEXT = 'Show money with ui/core/money.ts (integer cents) and other measures with decimalText from ui/core/decimalText.ts.'
// Cents divided by 100 (or a yuan float rounded through "x * 100 / 100") is a binary fraction again; a
// quotient rounded to a whole number at once (Math.round(cents * percent / 100)) is not.
const NO_HUNDREDTHS = "BinaryExpression[operator='/'][right.type='Literal'][right.value=100]:not(CallExpression[callee.object.name='Math'] > BinaryExpression)"
const NO_HUNDREDTHS_TEXT = 'Keep amounts in integer cents and turn them into text with ui/core/money.ts; other measures go through decimalText.'
const MONEY_RULES = [
  { selector: NO_TO_FIXED, message: NO_TO_FIXED_TEXT },
  { selector: NO_HUNDREDTHS, message: NO_HUNDREDTHS_TEXT },
]

export default tseslint.config(
  { ignores: ['dist/**', 'build/**', 'node_modules/**', 'ui/core/theme/fonts/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  ...pluginVue.configs['flat/recommended'],
  {
    files: ['**/*.vue'],
    languageOptions: { parserOptions: { parser: tseslint.parser } },
  },
  {
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'module',
      globals: { ...globals.browser, ...globals.node },
    },
    rules: {
      // Unused names are faults, except the deliberate ones: a leading underscore marks them.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', caughtErrors: 'none' }],
      // Empty catch blocks carry a comment that says why the failure is ignored.
      'no-empty': ['error', { allowEmptyCatch: false }],
      // A result set before a try and again in its catch ("let ok = false; try { ok = ... } catch { ok =
      // false }") says what a failure means; the code does this on purpose.
      'no-useless-assignment': 'off',
      // Layout is the formatter's business, not the linter's: these only restate how templates wrap.
      'vue/max-attributes-per-line': 'off',
      'vue/singleline-html-element-content-newline': 'off',
      'vue/multiline-html-element-content-newline': 'off',
      'vue/html-self-closing': 'off',
      'vue/html-indent': 'off',
      'vue/html-closing-bracket-newline': 'off',
      // Root views and a few single-purpose components (App, LoginView) are one word by nature.
      'vue/multi-word-component-names': 'off',
    },
  },
  {
    // Amounts of money are integer cents shown through ui/core/money.ts; other measures go through
    // ui/core/decimalText.ts. A binary fraction rounded by toFixed, or cents divided back into yuan, is
    // neither. core/money.ts itself splits cents into yuan and cents; the benchmarks print their timings
    // as they like.
    files: ['ui/**/*.ts', 'ui/**/*.vue'],
    ignores: ['ui/**/bench/**', 'ui/**/*Bench.ts', 'ui/core/money.ts'],
    rules: {
      'no-restricted-syntax': ['error', ...MONEY_RULES],
      'vue/no-restricted-syntax': ['error', ...MONEY_RULES],
    },
  },
)
