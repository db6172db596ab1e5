// Tailwind would load configuration files through jiti; the configuration always comes as an object.
export default function jiti() {
  return () => { throw new Error('Configuration files cannot be loaded in the Tailwind processor script'); };
}
