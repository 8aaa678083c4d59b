-- Orders and bookings: placed by the buyer/client, seen and changed by the two parties only.
select pg_temp.login(5);   -- David orders Amina's camera
do $$
declare ord text;
begin
  insert into public.product_orders (product_id, seller_id, buyer_id, quantity, total, currency, phone, location, note)
  values (pg_temp.id('a', 6), pg_temp.u(2), auth.uid()::text, 1, 1800000, 'UGX', '+256700100200', 'Ntinda', null);
  select id into ord from public.product_orders where product_id = pg_temp.id('a', 6) and buyer_id = auth.uid()::text;
  assert (select status from public.product_orders where id = ord) = 'pending', 'new orders are pending';
  -- A seller that is not the product's, an order for someone else, or an order to himself is refused.
  perform pg_temp.fails(format('insert into public.product_orders (product_id, seller_id, buyer_id, phone, location) values (%L, %L, %L, %L, %L)',
                               pg_temp.id('a', 6), pg_temp.u(4), auth.uid(), '1', 'x'), '42501');
  perform pg_temp.fails(format('insert into public.product_orders (product_id, seller_id, buyer_id, phone, location) values (%L, %L, %L, %L, %L)',
                               pg_temp.id('a', 6), pg_temp.u(2), pg_temp.u(6), '1', 'x'), '42501');
  perform pg_temp.fails(format('insert into public.product_orders (product_id, seller_id, buyer_id, phone, location) values (%L, %L, %L, %L, %L)',
                               pg_temp.id('a', 14), auth.uid(), auth.uid(), '1', 'x'), '42501');
  -- The buyer may cancel but not confirm.
  perform pg_temp.fails(format('update public.product_orders set status = %L where id = %L', 'confirmed', ord), '42501');
  assert (select count(*) from public.product_orders) = 2, 'David sees the orders he placed';
  perform set_config('kavri.test_order', ord, true);
end $$;

select pg_temp.login(2);   -- Amina was notified and confirms
do $$
declare ord text := current_setting('kavri.test_order');
begin
  assert (select count(*) from public.notifications where type = 'order' and entity_id = ord) = 1;
  assert pg_temp.changed(format('update public.product_orders set status = %L where id = %L', 'confirmed', ord)) = 1;
  perform pg_temp.fails(format('update public.product_orders set total = 1 where id = %L', ord), '42501');
end $$;

select pg_temp.login(4);   -- Chloe is no party to it
do $$
declare ord text := current_setting('kavri.test_order');
begin
  assert not exists (select 1 from public.product_orders where id = ord);
  assert pg_temp.changed(format('update public.product_orders set status = %L where id = %L', 'cancelled', ord)) = 0;
end $$;

select pg_temp.login(5);
do $$
declare
  ord text := current_setting('kavri.test_order');
  bk text;
begin
  assert (select count(*) from public.notifications where type = 'order' and entity_id = ord) = 1, 'the buyer hears of the confirmation';
  assert pg_temp.changed(format('update public.product_orders set status = %L where id = %L', 'cancelled', ord)) = 1;

  -- Bookings: the client books a provider's service; the provider must be the service's.
  insert into public.bookings (service_id, client_id, provider_id, booking_date, start_time, notes, status)
  values (pg_temp.id('b', 2), auth.uid()::text, pg_temp.u(3), current_date + 3, 'Evening', null, 'pending')
  returning id into bk;
  perform pg_temp.fails(format('insert into public.bookings (service_id, client_id, provider_id, booking_date) values (%L, %L, %L, current_date)',
                               pg_temp.id('b', 2), auth.uid(), pg_temp.u(2)), '42501');
  perform pg_temp.fails(format('insert into public.bookings (service_id, client_id, provider_id, booking_date, status) values (%L, %L, %L, current_date, %L)',
                               pg_temp.id('b', 2), auth.uid(), pg_temp.u(3), 'accepted'), '42501');
  assert (select count(*) from public.bookings) = 4, 'his own four bookings';
  assert (select count(*) from public.service_bookings) = 1;
  perform set_config('kavri.test_booking', bk, true);
end $$;

select pg_temp.login(3);   -- Brian accepts; he sees the bookings made with him
do $$
declare bk text := current_setting('kavri.test_booking');
begin
  assert (select count(*) from public.notifications where type = 'booking' and entity_id = bk) = 1;
  -- The provider answers but does not complete; the client completes.
  perform pg_temp.fails(format('update public.bookings set status = %L where id = %L', 'completed', bk), '42501');
  assert pg_temp.changed(format('update public.bookings set status = %L where id = %L', 'accepted', bk)) = 1;
  perform pg_temp.fails(format('update public.bookings set booking_date = current_date where id = %L', bk), '42501');
  assert pg_temp.changed(format('update public.service_bookings set status = %L where id = %L', 'declined', pg_temp.id('0', 1))) = 1;
end $$;

select pg_temp.login(5);
do $$
begin
  perform pg_temp.fails(format('update public.bookings set status = %L where id = %L', 'accepted', current_setting('kavri.test_booking')), '42501');
  assert pg_temp.changed(format('update public.bookings set status = %L where id = %L', 'completed', current_setting('kavri.test_booking'))) = 1;
  -- On the other kind of booking the customer only cancels.
  perform pg_temp.fails(format('update public.service_bookings set status = %L where id = %L', 'completed', pg_temp.id('0', 2)), '42501');
  assert pg_temp.changed(format('update public.service_bookings set status = %L where id = %L', 'cancelled', pg_temp.id('0', 2))) = 1;
end $$;

select pg_temp.login(6);   -- Esther is no party to David's booking
do $$
begin
  assert not exists (select 1 from public.bookings where id = current_setting('kavri.test_booking'));
  assert pg_temp.changed(format('update public.bookings set status = %L where id = %L', 'cancelled',
                                current_setting('kavri.test_booking'))) = 0;
end $$;

rollback;
