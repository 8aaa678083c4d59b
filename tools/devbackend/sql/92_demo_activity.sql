-- Demo data: what the demo accounts did: favourites, follows, reviews, chats, bookings, orders,
-- notifications, ads, reports and verification requests. The triggers add the notifications and
-- ratings that follow from them, as they would for the app's own requests.

set client_min_messages = warning;

create or replace function pg_temp.u(p_n int) returns text
language sql immutable as $$ select '00000000-0000-4000-8000-' || lpad(p_n::text, 12, '0') $$;
create or replace function pg_temp.id(p_kind text, p_n int) returns text
language sql immutable as $$ select p_kind || '0000000-0000-4000-8000-' || lpad(p_n::text, 12, '0') $$;

-- Users: 1 admin, 2 Amina, 3 Brian, 4 Chloe, 5 David, 6 Esther.
-- Ids: a products, b services, c properties, d businesses, e conversations, f bookings,
--      0 service bookings, 1 orders.

insert into public.favorites (user_id, entity_type, entity_id, created_at) values
  (pg_temp.u(5), 'product', pg_temp.id('a', 1),  now() - interval '90 minutes'),
  (pg_temp.u(5), 'product', pg_temp.id('a', 4),  now() - interval '1 day'),
  (pg_temp.u(5), 'product', pg_temp.id('a', 12), now() - interval '2 days'),
  (pg_temp.u(5), 'product', pg_temp.id('a', 16), now() - interval '3 days'),
  (pg_temp.u(6), 'product', pg_temp.id('a', 8),  now() - interval '3 days');

insert into public.follows (follower_id, following_id, created_at) values
  (pg_temp.u(5), pg_temp.u(2), now() - interval '2 days'),
  (pg_temp.u(6), pg_temp.u(2), now() - interval '1 hour'),
  (pg_temp.u(4), pg_temp.u(2), now() - interval '10 days'),
  (pg_temp.u(5), pg_temp.u(3), now() - interval '1 day'),
  (pg_temp.u(2), pg_temp.u(3), now() - interval '20 days');

insert into public.reviews (reviewer_id, entity_type, entity_id, rating, comment, created_at) values
  (pg_temp.u(5), 'product', pg_temp.id('a', 1), 5, 'Exactly as described, delivered the same day.', now() - interval '1 hour'),
  (pg_temp.u(6), 'product', pg_temp.id('a', 1), 4, 'Good phone, the box was a bit worn.', now() - interval '1 day'),
  (pg_temp.u(4), 'product', pg_temp.id('a', 4), 4, null, now() - interval '4 days'),
  (pg_temp.u(5), 'service', pg_temp.id('b', 1), 5, 'Came within two hours and fixed the leak.', now() - interval '5 hours'),
  (pg_temp.u(6), 'service', pg_temp.id('b', 1), 4, 'Fair price, tidy work.', now() - interval '6 days'),
  (pg_temp.u(2), 'service', pg_temp.id('b', 1), 5, 'Reliable. Will call again.', now() - interval '12 days'),
  (pg_temp.u(4), 'service', pg_temp.id('b', 2), 4, 'Lovely portraits.', now() - interval '8 days'),
  (pg_temp.u(5), 'property_broker', pg_temp.id('c', 1), 5, 'Chloe answered every question, great viewing.', now() - interval '2 hours'),
  (pg_temp.u(5), 'business', pg_temp.id('d', 1), 5, 'Beautiful dresses and friendly staff.', now() - interval '2 days'),
  (pg_temp.u(6), 'business', pg_temp.id('d', 1), 4, null, now() - interval '9 days'),
  (pg_temp.u(2), 'business', pg_temp.id('d', 2), 5, 'Best coffee in Kilimani.', now() - interval '30 minutes');

-- ---------------------------------------------------------------------
-- Chats
-- ---------------------------------------------------------------------
insert into public.conversations (id, created_by, created_at) values
  (pg_temp.id('e', 1), pg_temp.u(5), now() - interval '2 hours'),
  (pg_temp.id('e', 2), pg_temp.u(5), now() - interval '1 day'),
  (pg_temp.id('e', 3), pg_temp.u(6), now() - interval '3 days'),
  (pg_temp.id('e', 4), pg_temp.u(4), now() - interval '5 hours');

insert into public.conversation_participants (conversation_id, user_id, created_at) values
  (pg_temp.id('e', 1), pg_temp.u(5), now() - interval '2 hours'),
  (pg_temp.id('e', 1), pg_temp.u(2), now() - interval '2 hours'),
  (pg_temp.id('e', 2), pg_temp.u(5), now() - interval '1 day'),
  (pg_temp.id('e', 2), pg_temp.u(3), now() - interval '1 day'),
  (pg_temp.id('e', 3), pg_temp.u(6), now() - interval '3 days'),
  (pg_temp.id('e', 3), pg_temp.u(2), now() - interval '3 days'),
  (pg_temp.id('e', 4), pg_temp.u(4), now() - interval '5 hours'),
  (pg_temp.id('e', 4), pg_temp.u(5), now() - interval '5 hours');

-- In time order: the trigger keeps each conversation's last message.
insert into public.messages (conversation_id, sender_id, content, status, created_at)
select pg_temp.id('e', c), pg_temp.u(s), t, st, now() - ago
  from (values
    (2, 5, 'Hello Brian, can you fix a leaking kitchen sink tomorrow?', 'read', interval '1 day'),
    (2, 3, 'Sure, I can come in the morning. The call-out is KES 1,500.', 'read', interval '23 hours'),
    (2, 5, 'Great, I have sent a booking request.', 'sent', interval '22 hours'),
    (3, 6, 'Do you have the Kitenge dress in size M?', 'read', interval '3 days'),
    (3, 2, 'Yes, in blue and in red.', 'sent', interval '71 hours'),
    (4, 4, 'Thanks for your interest in the villa. When would you like a viewing?', 'sent', interval '5 hours'),
    (1, 5, 'Hi Amina, is the iPhone 13 Pro still available?', 'read', interval '2 hours'),
    (1, 2, 'Yes it is! Battery health is 91%.', 'read', interval '110 minutes'),
    (1, 5, 'Can you do 3,000,000?', 'read', interval '100 minutes'),
    (1, 2, 'I can do 3,100,000, and delivery in Kampala is free.', 'sent', interval '30 minutes')
  ) m(c, s, t, st, ago)
 order by ago desc;

update public.conversation_participants cp
   set last_read_at = now() - interval '95 minutes'
 where cp.conversation_id = pg_temp.id('e', 1) and cp.user_id = pg_temp.u(2);

-- ---------------------------------------------------------------------
-- Bookings and orders
-- ---------------------------------------------------------------------
insert into public.bookings (id, service_id, client_id, provider_id, booking_date, start_time, notes, status, created_at)
values
  (pg_temp.id('f', 1), pg_temp.id('b', 1), pg_temp.u(5), pg_temp.u(3), current_date + 1,  'Morning',   'Kitchen sink is leaking.', 'pending',   now() - interval '22 hours'),
  (pg_temp.id('f', 2), pg_temp.id('b', 2), pg_temp.u(5), pg_temp.u(3), current_date - 10, 'Afternoon', 'Graduation portraits for two.', 'completed', now() - interval '14 days'),
  (pg_temp.id('f', 3), pg_temp.id('b', 3), pg_temp.u(6), pg_temp.u(3), current_date + 5,  'Flexible',  'Website for Jambo Cafe.', 'accepted',  now() - interval '2 days'),
  (pg_temp.id('f', 4), pg_temp.id('b', 4), pg_temp.u(2), pg_temp.u(6), current_date + 2,  'Evening',   'Shop cleaning after closing time.', 'pending', now() - interval '3 hours'),
  (pg_temp.id('f', 5), pg_temp.id('b', 5), pg_temp.u(4), pg_temp.u(5), current_date - 2,  'Afternoon', null, 'cancelled', now() - interval '6 days');

insert into public.service_bookings (id, service_id, provider_id, customer_id, booking_date, booking_time, phone, notes, status, created_at)
values
  (pg_temp.id('0', 1), pg_temp.id('b', 1), pg_temp.u(3), pg_temp.u(6), current_date + 3, '10:00', '+254711000222', 'Water heater', 'pending',   now() - interval '4 hours'),
  (pg_temp.id('0', 2), pg_temp.id('b', 6), pg_temp.u(2), pg_temp.u(5), current_date - 1, '14:30', '+256700100200', null,           'accepted',  now() - interval '2 days'),
  (pg_temp.id('0', 3), pg_temp.id('b', 4), pg_temp.u(6), pg_temp.u(4), current_date - 7, '09:00', '+971500000004', null,           'completed', now() - interval '9 days');

insert into public.product_orders (id, product_id, seller_id, buyer_id, quantity, total, currency, phone, location, note, status, created_at)
values
  (pg_temp.id('1', 1), pg_temp.id('a', 4),  pg_temp.u(2), pg_temp.u(5), 1, 950000, 'UGX', '+256700100200', 'Ntinda, Kampala', 'Please call before delivery.', 'pending',    now() - interval '40 minutes'),
  (pg_temp.id('1', 2), pg_temp.id('a', 12), pg_temp.u(6), pg_temp.u(4), 1, 6500,   'KES', '+971500000004', 'Kilimani, Nairobi', null,                       'delivered',  now() - interval '5 days'),
  (pg_temp.id('1', 3), pg_temp.id('a', 11), pg_temp.u(6), pg_temp.u(2), 3, 3600,   'KES', '+256700200300', 'Westlands, Nairobi', 'Office delivery.',         'confirmed',  now() - interval '1 day'),
  (pg_temp.id('1', 4), pg_temp.id('a', 7),  pg_temp.u(2), pg_temp.u(6), 1, 350000, 'UGX', '+254711000222', 'Kololo, Kampala', null,                         'delivering', now() - interval '2 days'),
  (pg_temp.id('1', 5), pg_temp.id('a', 2),  pg_temp.u(2), pg_temp.u(4), 1, 2100000,'UGX', '+971500000004', 'Entebbe', 'Gift wrap please.',                   'cancelled',  now() - interval '6 days');

-- Recent views feed David's recommended row.
insert into public.product_views (product_id, viewer_id, viewed_at)
select pg_temp.id('a', p), pg_temp.u(5), now() - (v || ' hours')::interval
  from (values (1, 1), (1, 3), (2, 5), (3, 7), (4, 9), (16, 12), (6, 20)) x(p, v);

-- ---------------------------------------------------------------------
-- Notifications the backend sent besides the ones the triggers made above
-- ---------------------------------------------------------------------
insert into public.notifications (user_id, type, title, body, entity_type, entity_id, is_read, created_at) values
  (pg_temp.u(5), 'message',    'New message from Amina', 'I can do 3,100,000, and delivery in Kampala is free.', 'conversation', pg_temp.id('e', 1), false, now() - interval '30 minutes'),
  (pg_temp.u(5), 'price_drop', 'Price drop', 'Sony WH-1000XM4 Headphones is now UGX 950,000', 'product', pg_temp.id('a', 4), false, now() - interval '3 hours'),
  (pg_temp.u(5), 'promo',      'Weekend deals', 'Up to 30% off electronics this weekend.', 'search', null, true, now() - interval '1 day'),
  (pg_temp.u(5), 'ai',         'Picked for you', 'A laptop that matches your searches is available.', 'product', pg_temp.id('a', 3), false, now() - interval '2 days'),
  (pg_temp.u(5), 'booking',    'Booking completed', 'Event & Portrait Photography', 'booking', pg_temp.id('f', 2), true, now() - interval '9 days'),
  (pg_temp.u(2), 'ai',         'Your listings this week', 'Your iPhone listing had 40% more views than last week.', null, null, false, now() - interval '4 hours'),
  (pg_temp.u(2), 'promo',      'Boost your shop', 'Sponsored listings are half price until Sunday.', null, null, true, now() - interval '3 days'),
  (pg_temp.u(3), 'promo',      'Get verified', 'Verified providers get more bookings.', null, null, true, now() - interval '20 days'),
  (pg_temp.u(6), 'message',    'New message from Amina', 'Yes, in blue and in red.', 'conversation', pg_temp.id('e', 3), false, now() - interval '71 hours'),
  (pg_temp.u(4), 'order',      'Order delivered', 'Philips Blender 2L', 'order', pg_temp.id('1', 2), true, now() - interval '4 days');

-- ---------------------------------------------------------------------
-- Ads (start and end are local times without a zone, as the app sends them)
-- ---------------------------------------------------------------------
insert into public.ads (user_id, title, description, image_url, budget, daily_budget, start_date, end_date,
                        status, entity_type, entity_id, impressions, clicks, conversions, spend, created_at)
values
  (pg_temp.u(2), 'iPhone 13 Pro: free delivery', 'Graphite, 256GB. Free delivery in Kampala.',
   pg_temp.demo_img('promo'), 200, 20, date_trunc('day', localtimestamp) - interval '5 days',
   date_trunc('day', localtimestamp) + interval '10 days', 'active', 'product', pg_temp.id('a', 1),
   5400, 320, 12, 85.50, now() - interval '5 days'),
  (pg_temp.u(2), 'Amani Fashion weekend sale', 'Kitenge dresses from UGX 99K.', null, 100, 10,
   date_trunc('day', localtimestamp) - interval '20 days', date_trunc('day', localtimestamp) - interval '10 days',
   'completed', null, null, 8100, 410, 25, 100, now() - interval '20 days'),
  (pg_temp.u(2), 'Headphones clearance', 'Noise cancelling for less.', null, 50, 5,
   date_trunc('day', localtimestamp) - interval '2 days', date_trunc('day', localtimestamp) + interval '12 days',
   'paused', null, null, 900, 31, 0, 9.75, now() - interval '2 days'),
  (pg_temp.u(3), 'Same-day plumbing in Nairobi', 'Leaks fixed today.', null, 50, 5,
   date_trunc('day', localtimestamp) - interval '1 day', date_trunc('day', localtimestamp) + interval '29 days',
   'active', null, null, 1200, 64, 3, 6.20, now() - interval '1 day');

-- ---------------------------------------------------------------------
-- Reports and verification requests
-- ---------------------------------------------------------------------
insert into public.reports (reporter_id, target_type, target_id, reason, details, created_at) values
  (pg_temp.u(5), 'product', pg_temp.id('a', 13), 'Spam or misleading', null, now() - interval '1 day'),
  (pg_temp.u(6), 'user', pg_temp.u(4), 'Other', 'Asked me to pay outside the app.', now() - interval '6 hours');

insert into public.verification_requests (user_id, legal_name, business_name, note, documents, status, reviewed_by, reviewed_at, created_at)
values
  (pg_temp.u(6), 'Esther Wanjiku Njeri', 'Jambo Cafe', 'Business permit attached.',
   jsonb_build_array(pg_temp.u(6) || '/1765900000000-business_permit.jpg'), 'pending', null, null, now() - interval '1 hour'),
  (pg_temp.u(3), 'Brian Odhiambo Otieno', null, null,
   jsonb_build_array(pg_temp.u(3) || '/1762000000000-national_id.jpg'), 'approved', pg_temp.u(1), now() - interval '40 days', now() - interval '42 days'),
  (pg_temp.u(2), 'Amina Nakato', 'Amani Fashion House', null,
   jsonb_build_array(pg_temp.u(2) || '/1755000000000-trading_licence.jpg'), 'approved', pg_temp.u(1), now() - interval '140 days', now() - interval '145 days');
