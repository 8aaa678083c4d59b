// The official realtime client against the local backend, with its default protocol version: it
// sees a row inserted over REST through a table subscription, relays a broadcast between two
// clients and syncs presence. Exits non-zero on the first failed check.
import { readFileSync } from 'node:fs'
import { RealtimeClient } from '@supabase/realtime-js'

const base = process.env.KAVRI_TEST_BACKEND_URL
const source = process.env.KAVRI_SOURCE_DIR
if (!base || !source) throw new Error('KAVRI_TEST_BACKEND_URL and KAVRI_SOURCE_DIR are required')
const key = JSON.parse(readFileSync(`${source}/tools/devbackend/config/devbackend.json`, 'utf8')).publishable_key

let failures = 0
const check = (ok, what) => {
  console.log(`${ok ? 'PASS' : 'FAIL'}: ${what}`)
  if (!ok) failures++
}

const within = (ms, what, promise) =>
  Promise.race([promise, new Promise((_, reject) => setTimeout(() => reject(new Error(`timed out: ${what}`)), ms))])

async function rest(path, token, body) {
  const response = await fetch(`${base}${path}`, {
    method: 'POST',
    headers: { apikey: key, authorization: `Bearer ${token}`, 'content-type': 'application/json', prefer: 'return=representation' },
    body: JSON.stringify(body),
  })
  const text = await response.text()
  if (!response.ok) throw new Error(`POST ${path}: ${response.status} ${text}`)
  return text ? JSON.parse(text) : null
}

async function signUp(label) {
  const email = `js-${label}-${Date.now()}-${Math.floor(Math.random() * 1e9)}@test.local`
  const session = await rest('/auth/v1/signup', key, { email, password: 'js-client-pass-1' })
  return { token: session.access_token, id: session.user.id }
}

function client(token) {
  const c = new RealtimeClient(`${base.replace(/^http/, 'ws')}/realtime/v1`, { params: { apikey: key }, heartbeatIntervalMs: 5000 })
  c.setAuth(token)
  return c
}

function subscribed(channel) {
  return new Promise((resolve, reject) =>
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') resolve()
      else if (status !== 'CLOSED') reject(error ?? new Error(status))
    }))
}

const alice = await signUp('alice')
const bob = await signUp('bob')
const [conversation] = await rest('/rest/v1/conversations', alice.token, { created_by: alice.id })
await rest('/rest/v1/conversation_participants', alice.token, [
  { conversation_id: conversation.id, user_id: alice.id },
  { conversation_id: conversation.id, user_id: bob.id },
])

const a = client(alice.token)
const b = client(bob.token)
try {
  check(a.vsn === '2.0.0', `the client speaks its default version (${a.vsn})`)
  // Bob listens to the conversation's messages; the table subscription is checked against his rights.
  let gotInsert
  const insert = new Promise((resolve) => (gotInsert = resolve))
  const chat = b
    .channel(`chat:${conversation.id}`)
    .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'messages', filter: `conversation_id=eq.${conversation.id}` }, gotInsert)
  await within(10000, 'table subscription', subscribed(chat))
  check(b.endpointURL().includes('vsn=2.0.0'), 'the socket address asks for 2.0.0')

  await rest('/rest/v1/messages', alice.token, { conversation_id: conversation.id, sender_id: alice.id, content: 'hello from js' })
  const change = await within(10000, 'insert event', insert)
  check(change.eventType === 'INSERT' && change.new.content === 'hello from js', 'the insert arrives with its row')

  // A broadcast from Alice to Bob (a binary frame each way under 2.0.0), acknowledged by the server.
  const topic = `room-${Date.now()}`
  let gotWave
  const wave = new Promise((resolve) => (gotWave = resolve))
  const bRoom = b.channel(topic).on('broadcast', { event: 'wave' }, gotWave)
  const aRoom = a.channel(topic, { config: { broadcast: { ack: true } } })
  await within(10000, 'broadcast joins', Promise.all([subscribed(bRoom), subscribed(aRoom)]))
  const sent = await within(10000, 'broadcast ack', aRoom.send({ type: 'broadcast', event: 'wave', payload: { from: 'alice', n: 7 } }))
  check(sent === 'ok', `the broadcast is acknowledged (${sent})`)
  const received = await within(10000, 'broadcast', wave)
  check(received.event === 'wave' && received.payload.from === 'alice' && received.payload.n === 7, 'the broadcast arrives')

  // Presence: Alice tracks, Bob's state shows her.
  const presenceTopic = `presence-${Date.now()}`
  let synced
  const sawAlice = new Promise((resolve) => (synced = resolve))
  const bPresence = b.channel(presenceTopic, { config: { presence: { key: bob.id } } })
  bPresence.on('presence', { event: 'sync' }, () => {
    if (bPresence.presenceState()[alice.id]) synced(bPresence.presenceState()[alice.id])
  })
  const aPresence = a.channel(presenceTopic, { config: { presence: { key: alice.id } } })
  await within(10000, 'presence joins', Promise.all([subscribed(bPresence), subscribed(aPresence)]))
  await aPresence.track({ typing: true })
  const metas = await within(10000, 'presence sync', sawAlice)
  check(metas.length === 1 && metas[0].typing === true, 'presence shows the tracked state')
} catch (error) {
  check(false, String(error?.stack ?? error))
} finally {
  a.disconnect()
  b.disconnect()
}
console.log(failures === 0 ? 'all checks passed' : `${failures} check(s) failed`)
process.exit(failures === 0 ? 0 : 1)
