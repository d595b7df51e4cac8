// Lint: the recommended JavaScript rules with node's globals, over the server,
// its tests and scripts.
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['node_modules/', 'var/'] },
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: {
      ecmaVersion: 2024,
      sourceType: 'module',
      globals: { ...globals.node },
    },
  },
];
